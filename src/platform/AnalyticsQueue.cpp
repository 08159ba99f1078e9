#include "platform/AnalyticsQueue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/Error.h"

namespace hearth::platform {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what, const fs::path& path) {
    throw core::Error("analytics: cannot " + what + " " + path.string() + ": " + std::strerror(errno));
}

// Writes all of `data` to `fd`, then flushes it to the disk.
void writeAll(int fd, std::string_view data, const std::string& what, const fs::path& path) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            fail(what, path);
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::fdatasync(fd) != 0) {
        ::close(fd);
        fail(what, path);
    }
}

} // namespace

AnalyticsQueue::AnalyticsQueue(fs::path folder, std::uint64_t maxBytes)
    : events_(folder / "events.jsonl"), cursor_(folder / "events.sent"), maxBytes_(maxBytes) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw core::Error("analytics: cannot create the folder " + folder.string() + ": " + ec.message());
    std::ifstream in(cursor_);
    if (in) {
        std::uint64_t value = 0;
        if (in >> value) sent_ = value;
    }
    // A cursor beyond the end: the file was emptied after everything had been sent, the cursor not yet reset.
    if (sent_ > size()) writeCursor(0);
}

std::uint64_t AnalyticsQueue::size() const {
    std::error_code ec;
    const auto n = fs::file_size(events_, ec);
    return ec ? 0 : n;
}

void AnalyticsQueue::append(std::string_view line) {
    if (size() + line.size() + 2 > maxBytes_)
        throw core::Error("analytics: cannot append to " + events_.string() + ": it would pass its limit of " +
                          std::to_string(maxBytes_) +
                          " bytes (analytics_max_file_bytes) while the collector has not taken its lines");
    const int fd = ::open(events_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) fail("open", events_);
    std::string data;
    // A line cut short by a crash gets its line break here, so that it stays alone (and unsent).
    const std::uint64_t n = size();
    if (n > 0) {
        std::ifstream in(events_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(n - 1));
        if (in.get() != '\n') data += '\n';
    }
    data.append(line);
    data += '\n';
    writeAll(fd, data, "write", events_);
    ::close(fd);
}

AnalyticsQueue::Batch AnalyticsQueue::peek(std::size_t maxLines, std::size_t maxBytes) const {
    Batch batch;
    batch.end = sent_;
    std::ifstream in(events_, std::ios::binary);
    if (!in) return batch;
    in.seekg(static_cast<std::streamoff>(sent_));
    std::string line;
    while (batch.count < maxLines && std::getline(in, line)) {
        if (in.eof()) break; // no line break after it: still being written, or cut short
        if (batch.count > 0 && batch.lines.size() + line.size() + 1 > maxBytes) break;
        batch.end += line.size() + 1;
        // A line cut short by a crash (its break added by the next append) is not valid JSON; the collector
        // gets it all the same, rather than the queue silently judging what to drop.
        batch.lines += line;
        batch.lines += '\n';
        ++batch.count;
    }
    return batch;
}

void AnalyticsQueue::acknowledge(std::uint64_t end) {
    if (end <= sent_) return;
    if (end >= size()) {
        // Everything was accepted: empty the file, then reset the cursor.
        if (::truncate(events_.c_str(), 0) != 0) fail("empty", events_);
        writeCursor(0);
        return;
    }
    writeCursor(end);
}

void AnalyticsQueue::writeCursor(std::uint64_t value) {
    const fs::path temporary = cursor_.string() + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail("open", temporary);
    writeAll(fd, std::to_string(value) + "\n", "write", temporary);
    ::close(fd);
    if (::rename(temporary.c_str(), cursor_.c_str()) != 0) fail("replace", cursor_);
    sent_ = value;
}

} // namespace hearth::platform
