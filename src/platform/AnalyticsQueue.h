#pragma once
// The analytics events that wait for the collector: one file of JSON lines in the data directory, and beside
// it a cursor file holding how many bytes of it the collector has accepted. Lines are only ever appended;
// the cursor only moves forward, and is written to a temporary file that replaces the old one, so a crash at
// any moment leaves the cursor at a line boundary it really reached: after a restart the unsent lines are
// sent again and none is lost. When every line has been accepted the file is emptied (first the file, then
// the cursor: a cursor beyond the end of the file means the emptying was cut short, and reads as 0).
//
// A last line without its line break (the process died while writing it) is not handed out, and the next
// append starts on a line of its own.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace hearth::platform {

class AnalyticsQueue {
public:
    // The queue in `folder` (created when missing): events.jsonl and events.sent. Throws core::Error naming
    // the folder or file that cannot be created or read.
    explicit AnalyticsQueue(std::filesystem::path folder, std::uint64_t maxBytes = kDefaultMaxBytes);

    // The file's limit, so that a collector that stays away cannot fill the disk.
    static constexpr std::uint64_t kDefaultMaxBytes = 64ull << 20;

    // Appends one line (without its line break) and flushes it to the disk. Throws core::Error naming the
    // file when it cannot be written, or when the line would take it past its limit (the line is not kept).
    void append(std::string_view line);

    struct Batch {
        std::string lines;      // whole lines, each ended by '\n', as they are in the file
        std::size_t count = 0;  // how many
        std::uint64_t end = 0;  // the file offset just after the last one
    };
    // The oldest unsent lines: at most `maxLines` of them, and no more than `maxBytes` unless the first line
    // alone is longer. Empty when nothing waits.
    Batch peek(std::size_t maxLines, std::size_t maxBytes) const;
    // The collector accepted everything before `end` (a Batch's end): moves the cursor there, durably.
    void acknowledge(std::uint64_t end);

    std::uint64_t sentOffset() const { return sent_; }
    std::uint64_t size() const;
    bool empty() const { return size() <= sent_; }
    const std::filesystem::path& eventsFile() const { return events_; }
    const std::filesystem::path& cursorFile() const { return cursor_; }

private:
    void writeCursor(std::uint64_t value);

    std::filesystem::path events_;
    std::filesystem::path cursor_;
    std::uint64_t sent_ = 0;
    std::uint64_t maxBytes_;
};

} // namespace hearth::platform
