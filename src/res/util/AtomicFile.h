#pragma once
// Replacing a whole file so that a failure never costs the old one. The new bytes go into a temporary file
// beside it, which is flushed to the disk and then renamed over the old file; the folder is flushed after the
// rename. A reader finds the old file or the complete new one, never a cut one: a full disk, a kill or an
// error in the middle leaves the old file byte for byte as it was, and a failed write removes its temporary
// file. Each temporary file has a name of its own (process id and a counter), so two threads saving the same
// path never write into one.
//
// Used by the utility service's WriteFile and WriteBytes and by the encrypted file store; the background
// downloads fill their temporary file themselves and finish with replace().
#include <string>
#include <string_view>
#include <system_error>

namespace hearth::res {

class AtomicFile {
public:
    // Creates the temporary file beside `path` (a symbolic link is followed: its target is the file replaced).
    // core::Error "cannot create '<path>': ..." when the folder refuses it, when `path` is a folder, or when
    // it is a file that may not be written.
    explicit AtomicFile(const std::string& path);
    // Not committed: the temporary file is closed and removed; the old file was never touched.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Appends the bytes to the temporary file; core::Error "cannot write '<path>': ..." (the temporary file
    // is removed at once).
    void write(std::string_view bytes);
    // Flushes and closes the temporary file and renames it over the file; core::Error "cannot write" or
    // "cannot replace" naming the file when a step fails, the old file then being as it was.
    void commit();

    // The whole replacement at once: the file at `path` becomes exactly `content`.
    static void writeWhole(const std::string& path, std::string_view content);
    // The last step for writers that fill (and flush) their temporary file themselves: renames `temp` over
    // `path`, then flushes the folder. The system's error when the rename fails.
    static std::error_code replace(const std::string& temp, const std::string& path);

    const std::string& tempPath() const { return temp_; }

private:
    void discard();

    std::string path_; // the file replaced, as the caller named it (for the messages)
    std::string target_; // the file replaced, a symbolic link resolved
    std::string temp_;
    int fd_ = -1;
};

} // namespace hearth::res
