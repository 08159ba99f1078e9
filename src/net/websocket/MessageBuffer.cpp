/*
 * Reserves one memory mapping per buffer, gathers a message in it and copies it out as a string,
 * returning surplus pages to the system.
 */
#include "net/websocket/MessageBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/Error.h"

namespace hearth::net {

namespace {
std::size_t pageSize() {
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}
std::size_t roundUp(std::size_t n, std::size_t page) { return (n + page - 1) / page * page; }
} // namespace

MessageBuffer::MessageBuffer(std::size_t capacity) : capacity_(capacity) {
    // mmap refuses a length of zero, so a capacity of zero still reserves one page.
    reserved_ = roundUp(std::max<std::size_t>(capacity, 1), pageSize());
    void* area = mmap(nullptr, reserved_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (area == MAP_FAILED)
        throw core::Error("cannot reserve " + std::to_string(capacity) + " bytes for incoming WebSocket messages: " +
                          std::strerror(errno));
    base_ = static_cast<char*>(area);
}

MessageBuffer::~MessageBuffer() { munmap(base_, reserved_); }

std::string MessageBuffer::take() {
    std::string message(base_, size_);
    touched_ = std::max(touched_, size_);
    size_ = 0;
    const std::size_t keep = roundUp(kKeptBytes, pageSize());
    // With 4096-byte pages, a message of 200000 bytes touched 200704, of which 65536 are kept and
    // 135168 given back. The copy above must come first, since those pages read as zeros
    // afterwards.
    if (touched_ > keep) {
        // A big message does not pin its memory: the pages past the kept size are given back.
        madvise(base_ + keep, roundUp(touched_, pageSize()) - keep, MADV_DONTNEED);
        touched_ = keep;
    }
    return message;
}

} // namespace hearth::net
