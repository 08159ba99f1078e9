// The utility service's file and folder operations. Paths are full file-system paths; a path into the
// application package ("PKG!assets/NAME") is no file here, so HasFile answers false for it.
//
// Reading a missing file is not an error (empty text, or nothing for bytes); every other failure of the file
// system reaches the caller as core::Error with the system's message, which scripts receive as a script error.
// Writing a file replaces it whole (res/util/AtomicFile.h): a failed write leaves the old file as it was.
// HasFile, CreateDirectory, RemoveFile and RenameFile are also called from the download threads: they touch only
// the file system and keep no state, so they are safe from any thread.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/Error.h"
#include "res/util/AtomicFile.h"
#include "res/util/Util.h"

namespace hearth::res {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path, const std::error_code& ec) {
    throw core::Error(what + " '" + path + "': " + ec.message());
}

[[noreturn]] void failErrno(const std::string& what, const std::string& path) {
    fail(what, path, std::error_code(errno, std::generic_category()));
}

// A file in the sense of the operations: something that exists and is not a folder (a symbolic link counts as
// what it points to).
bool isFile(const fs::path& p) {
    std::error_code ec;
    const fs::file_status st = fs::status(p, ec);
    return !ec && fs::exists(st) && !fs::is_directory(st);
}

bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// Reads the whole file; false when it does not exist.
bool readWhole(const std::string& path, std::string& out) {
    if (!isFile(path)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) failErrno("cannot open", path);
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (!ec) out.reserve(static_cast<std::size_t>(size));
    // Read to the end rather than trusting the size: some files (under /proc, or still growing) report none.
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    const bool bad = std::ferror(f) != 0;
    const int error = errno;
    std::fclose(f);
    if (bad) fail("cannot read", path, std::error_code(error, std::generic_category()));
    return true;
}

// Decodes one UTF-8 character at s[i] for the wildcard matcher: returns its length in bytes (1 for a byte that
// does not start a valid sequence, so every input makes progress).
std::size_t charLength(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

// The file system's wildcard pattern: "*" matches any run of characters (none included), "?" exactly one
// character; everything else matches itself, case-sensitively. Iterative with one backtrack point, so a
// pattern of many stars stays linear in practice.
bool wildcardMatch(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += charLength(name, n);
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            starN += charLength(name, starN);
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// The source folder without trailing separators, so that the part of a listed path after the folder and one
// separator is exactly the entry's own name (the copy builds target paths that way).
std::string withoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The absolute, lexically normal form of a folder path, without a trailing separator.
fs::path folderForm(const fs::path& p) {
    std::error_code ec;
    fs::path n = fs::absolute(p, ec);
    n = (ec ? p : n).lexically_normal();
    if (!n.has_filename() && n != n.root_path()) n = n.parent_path();
    return n;
}

// Whether `inner` is `outer` or lies below it, by whole path components.
bool isSameOrBelow(const fs::path& inner, const fs::path& outer) {
    return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first == outer.end();
}

// A copy into its own source would copy the copy again, level after level, until the path grows too long.
// Checked on the paths as written and once more with symbolic links resolved, before anything is made.
void refuseTargetInsideSource(const std::string& srcPath, const std::string& tarPath) {
    fs::path src = folderForm(srcPath), tar = folderForm(tarPath);
    bool inside = isSameOrBelow(tar, src);
    if (!inside) {
        std::error_code e1, e2;
        const fs::path resolvedSrc = fs::weakly_canonical(src, e1), resolvedTar = fs::weakly_canonical(tar, e2);
        if (!e1 && !e2) {
            src = folderForm(resolvedSrc);
            tar = folderForm(resolvedTar);
            inside = isSameOrBelow(tar, src);
        }
    }
    if (inside)
        throw core::Error("cannot copy folder '" + srcPath + "' to '" + tarPath + "': " +
                          (tar == src ? "the target is the source folder itself"
                                      : "the target lies inside the source folder"));
}

void copyFolder(const std::string& srcPath, const std::string& tarPath, const std::string& searchPattern) {
    const std::string src = withoutTrailingSeparator(srcPath);
    std::error_code ec;
    if (!isDirectory(src)) {
        fs::create_directories(src, ec);
        if (ec) fail("cannot create folder", src, ec);
    }
    if (!isDirectory(tarPath)) {
        fs::create_directories(tarPath, ec);
        if (ec) fail("cannot create folder", tarPath, ec);
    }
    Util::CopyFile(src, tarPath, searchPattern);

    // A link to a folder is copied as the link, not followed: one pointing back up the source would
    // otherwise copy without end.
    std::vector<std::string> subfolders, folderLinks;
    for (fs::directory_iterator it(src, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!it->is_directory(ec)) continue;
        (it->is_symlink(ec) ? folderLinks : subfolders).push_back(name);
    }
    if (ec) fail("cannot list folder", src, ec);
    for (const std::string& name : folderLinks) {
        const std::string destination = tarPath + "/" + name;
        fs::remove(destination, ec);
        fs::copy_symlink(src + "/" + name, destination, ec);
        if (ec) fail("cannot copy link '" + src + "/" + name + "' to", destination, ec);
    }
    for (std::string& name : subfolders) name = src + "/" + name;
    for (const std::string& s : subfolders) copyFolder(s, tarPath + "/" + s.substr(src.size() + 1), searchPattern);
}

} // namespace

bool Util::HasFile(const std::string& path) { return isFile(path); }

std::string Util::ReadFile(const std::string& path) {
    std::string text;
    readWhole(path, text);
    return text;
}

void Util::WriteFile(const std::string& path, const std::string& content) {
    CreateDirectory(path);
    AtomicFile::writeWhole(path, content);
}

std::optional<core::Bytes> Util::ReadBytes(const std::string& path) {
    core::Bytes bytes;
    if (!readWhole(path, bytes.data)) return std::nullopt;
    return bytes;
}

void Util::WriteBytes(const std::string& path, const core::Bytes& content) {
    CreateDirectory(path);
    AtomicFile::writeWhole(path, content.data);
}

void Util::CreateDirectory(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    if (folder.empty() || isDirectory(folder)) return;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Another thread (a download finishing at the same moment) may have made it meanwhile.
    if (ec && !isDirectory(folder)) fail("cannot create folder", folder.string(), ec);
}

void Util::DeleteDirectory(const std::string& path) {
    if (!isDirectory(path)) return;
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) fail("cannot delete folder", path, ec);
}

void Util::ClearDirectory(const std::string& path) {
    std::string folder = path;
    if (folder.empty() || folder.back() != '/') folder += '/';
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (ec) fail("cannot delete folder", folder, ec);
    fs::create_directories(folder, ec);
    if (ec) fail("cannot create folder", folder, ec);
}

void Util::RemoveFile(const std::string& path) {
    std::error_code ec;
#ifdef _WIN32
    // Windows may keep a just-closed file busy for a moment; moving it aside first frees the name at once.
    if (isFile(path)) {
        const std::string aside = path + ".del";
        fs::rename(path, aside, ec);
        if (!ec) fs::remove(aside, ec);
        if (ec) fail("cannot delete file", path, ec);
    }
#endif
    if (isFile(path)) {
        fs::remove(path, ec);
        if (ec && isFile(path)) fail("cannot delete file", path, ec);
    }
}

void Util::RenameFile(const std::string& path, const std::string& newpath) {
    if (!isFile(path)) return;
    // The same file under another spelling, a hard link or a symbolic link to it: removing the target first
    // would delete the file itself, so there is nothing to do.
    std::error_code same;
    if (fs::equivalent(path, newpath, same) && !same) return;
    RemoveFile(newpath);
    std::error_code ec;
    fs::rename(path, newpath, ec);
    if (ec == std::errc::cross_device_link) {
        // A move to another file system: copy, then remove the original.
        fs::copy_file(path, newpath, fs::copy_options::overwrite_existing, ec);
        if (!ec) fs::remove(path, ec);
    }
    if (ec) fail("cannot move file '" + path + "' to", newpath, ec);
}

void Util::CopyFolder(const std::string& srcPath, const std::string& tarPath, const std::string& searchPattern) {
    refuseTargetInsideSource(srcPath, tarPath);
    copyFolder(srcPath, tarPath, searchPattern);
}

void Util::CopyFile(const std::string& srcPath, const std::string& tarPath, const std::string& searchPattern) {
    const std::string src = withoutTrailingSeparator(srcPath);
    std::error_code ec;
    std::vector<std::string> files;
    for (fs::directory_iterator it(src, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!it->is_directory(ec) && wildcardMatch(searchPattern, name)) files.push_back(src + "/" + name);
    }
    if (ec) fail("cannot list folder", src, ec);
    for (const std::string& f : files) {
        const std::string destination = tarPath + "/" + f.substr(src.size() + 1);
        fs::copy_file(f, destination, fs::copy_options::overwrite_existing, ec);
        if (ec) fail("cannot copy file '" + f + "' to", destination, ec);
    }
}

bool Util::WildcardMatch(const std::string& pattern, const std::string& name) { return wildcardMatch(pattern, name); }

} // namespace hearth::res
