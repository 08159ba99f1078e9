#pragma once
// Watches the folders of a game source folder that become its bundles (`lua/` and `bundles/`, with every
// folder inside them, also those made later) with inotify, and says which files changed since it was last
// asked. A file counts as changed once it is complete: written and closed, moved or linked into place, or
// deleted; a write still in progress does not. Hidden files and folders (names starting with ".") are left
// out, as the packer leaves them out, so an editor's temporary file counts only when it is renamed into place.
// When the kernel's queue overflowed (changes were lost), every file counts as changed.
// Main thread only; never blocks.
#include <map>
#include <set>
#include <string>

namespace hearth::app {

class SourceWatcher {
public:
    // Throws core::Error when inotify cannot be used.
    explicit SourceWatcher(std::string sourceDir);
    ~SourceWatcher();
    SourceWatcher(const SourceWatcher&) = delete;
    SourceWatcher& operator=(const SourceWatcher&) = delete;

    // The files changed since the last call, as paths relative to the source folder ("lua/ui/Title.lua",
    // "bundles/ui/title.png"), each once.
    std::set<std::string> changes();

    const std::string& sourceDir() const { return dir_; }

private:
    void watchTree(const std::string& relative);
    void watchFolder(const std::string& relative);
    // Every file under the folder (relative to the source folder), into `into`.
    void addFiles(const std::string& relative, std::set<std::string>& into) const;

    std::string dir_;
    int fd_ = -1;
    std::map<int, std::string> folders_; // watch descriptor -> folder relative to the source folder
};

} // namespace hearth::app
