#include "res/util/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "core/Error.h"

namespace hearth::res {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what, const std::string& path, int error) {
    throw core::Error(std::string(what) + " '" + path + "': " + std::error_code(error, std::generic_category()).message());
}

// Makes a rename in the folder durable. Some file systems refuse to flush a folder; the rename has happened
// all the same, so that is no failure of the replacement.
void flushFolderOf(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) parent = ".";
    const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

AtomicFile::AtomicFile(const std::string& path) : path_(path), target_(path) {
    std::error_code ec;
    // Saving through a symbolic link replaces what it points at, as writing into it would, and keeps the link.
    if (fs::is_symlink(path, ec)) {
        const fs::path resolved = fs::canonical(path, ec);
        if (!ec) target_ = resolved.string();
    }
    struct stat old {};
    const bool exists = ::stat(target_.c_str(), &old) == 0;
    if (exists) {
        if (S_ISDIR(old.st_mode)) fail("cannot create", path_, EISDIR);
        // A device or a pipe is no file that a rename could replace.
        if (!S_ISREG(old.st_mode))
            throw core::Error("cannot create '" + path_ + "': it is not a regular file");
        // A file that may not be written stays as it is, as it would when opened for writing.
        if (::access(target_.c_str(), W_OK) != 0) fail("cannot create", path_, errno);
    }
    static std::atomic<unsigned long> counter{0};
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temp_ = target_ + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // A name taken (left by a process of the same id that was killed) is skipped; anything else is final.
        if (fd_ < 0 && (errno != EEXIST || attempt >= 100)) {
            const int error = errno;
            temp_.clear();
            fail("cannot create", path_, error);
        }
    }
    if (exists) ::fchmod(fd_, old.st_mode & 07777); // the replacement keeps the old file's permissions
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

void AtomicFile::write(std::string_view bytes) {
    if (fd_ < 0) throw core::Error("cannot write '" + path_ + "': the file was already finished or abandoned");
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            discard();
            fail("cannot write", path_, error);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

void AtomicFile::commit() {
    if (fd_ < 0) throw core::Error("cannot write '" + path_ + "': the file was already finished or abandoned");
    // The data must be on the disk before the rename makes it the file: otherwise a crash right after could
    // leave a renamed but empty file in place of the old one.
    if (::fsync(fd_) != 0) {
        const int error = errno;
        discard();
        fail("cannot write", path_, error);
    }
    const int closed = ::close(fd_);
    const int closeError = errno;
    fd_ = -1;
    if (closed != 0) {
        discard();
        fail("cannot write", path_, closeError);
    }
    if (const std::error_code ec = replace(temp_, target_)) {
        discard();
        fail("cannot replace", path_, ec.value());
    }
    temp_.clear(); // renamed: nothing left to remove
}

void AtomicFile::writeWhole(const std::string& path, std::string_view content) {
    AtomicFile file(path);
    file.write(content);
    file.commit();
}

std::error_code AtomicFile::replace(const std::string& temp, const std::string& path) {
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (!ec) flushFolderOf(path);
    return ec;
}

} // namespace hearth::res
