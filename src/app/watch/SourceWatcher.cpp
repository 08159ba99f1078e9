/*
 * Turns the inotify event queue into a set of changed relative paths. The constructor puts watches
 * on the folders it finds, and folders_ maps the descriptor in an event back to a folder's path,
 * since the event carries only a bare name. changes() drains the queue, and when a folder appears
 * it calls watchTree() and addFiles() to take in the new tree. The object owns the inotify
 * descriptor, and closing it ends its watches.
 */
#include "app/watch/SourceWatcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/Error.h"
#include "core/Log.h"

namespace hearth::app {

namespace fs = std::filesystem;

namespace {

// IN_MOVED_FROM and IN_DELETE name files that are already gone, so a reported path need not exist.
constexpr std::uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;
constexpr const char* kWatchedFolders[] = {"lua", "bundles"};

bool hidden(const std::string& relative) {
    // Each step is tested, so lua/.tmp/a.lua is hidden too. The path must be relative: a dotted
    // folder above the source folder would hide everything.
    for (const auto& step : fs::path(relative))
        if (step.string().starts_with(".")) return true;
    return false;
}

} // namespace

SourceWatcher::SourceWatcher(std::string sourceDir) : dir_(std::move(sourceDir)) {
    // Without IN_NONBLOCK the read in changes() that finds the queue empty would stall the frame.
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) throw core::Error(std::string("cannot watch ") + dir_ + ": inotify: " + std::strerror(errno));
    for (const char* folder : kWatchedFolders) watchTree(folder);
}

SourceWatcher::~SourceWatcher() {
    if (fd_ >= 0) ::close(fd_);
}

void SourceWatcher::watchFolder(const std::string& relative) {
    const std::string path = (fs::path(dir_) / relative).string();
    // IN_DONT_FOLLOW: a link is never followed out of the source folder (the packer refuses links anyway).
    const int wd = inotify_add_watch(fd_, path.c_str(), kFileEvents | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (wd < 0) {
        core::Log::warning("watch: cannot watch " + path + ": " + std::strerror(errno));
        return;
    }
    // Watching a folder again yields the same descriptor, so after lua/a is renamed to lua/b this
    // overwrites the old path.
    folders_[wd] = relative;
}

void SourceWatcher::watchTree(const std::string& relative) {
    std::error_code ec;
    const fs::path root = fs::path(dir_) / relative;
    if (!fs::is_directory(fs::symlink_status(root, ec))) return;
    watchFolder(relative);
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string inner = fs::path(relative) / it->path().lexically_relative(root);
        if (hidden(inner)) {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory(ec) && !it->is_symlink(ec)) watchFolder(inner);
    }
}

void SourceWatcher::addFiles(const std::string& relative, std::set<std::string>& into) const {
    std::error_code ec;
    const fs::path root = fs::path(dir_) / relative;
    if (!fs::is_directory(fs::symlink_status(root, ec))) return;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) into.insert((fs::path(relative) / it->path().lexically_relative(root)).string());
}

std::set<std::string> SourceWatcher::changes() {
    std::set<std::string> changed;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) break; // EAGAIN: nothing more now
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // len counts the name with its padding: a 16-byte header and a len of 16 advance by
            // 32. Advancing first keeps the continue statements below from repeating an event.
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            // Tested before the lookup, because an overflow event carries descriptor -1, which
            // belongs to no folder.
            if (e->mask & IN_Q_OVERFLOW) {
                // Events were lost: everything may have changed.
                core::Log::warning("watch: too many changes at once; taking every file as changed");
                for (const char* top : kWatchedFolders) addFiles(top, changed);
                continue;
            }
            auto folder = folders_.find(e->wd);
            if (folder == folders_.end() || e->len == 0) continue;
            const std::string relative = (fs::path(folder->second) / e->name).string();
            if (hidden(relative)) continue;
            if (e->mask & IN_ISDIR) {
                // A new folder (made or moved in) is watched from now on, and what it already holds counts.
                if (e->mask & (IN_CREATE | IN_MOVED_TO)) {
                    // Watch first, list second: a file written in between is then seen by its
                    // event, the listing or both, and the set keeps it once.
                    watchTree(relative);
                    addFiles(relative, changed);
                }
                continue;
            }
            // A file just made is empty until it is written and closed, which comes as its own event.
            if (e->mask & IN_CREATE) continue;
            changed.insert(relative);
        }
    }
    // addFiles() takes hidden files too; they are dropped here.
    std::erase_if(changed, [](const std::string& r) { return hidden(r); });
    return changed;
}

} // namespace hearth::app
