#pragma once
// Where one connection's incoming message is put together: an area as large as the message limit, reserved
// once (address space only; pages become memory as bytes land in them). Each read is handed all the room
// left, so an inflated message never runs out of output space before its end: Beast 1.74 reports a whole
// message whose last deflate copy is cut by a full output buffer as "an incomplete deflate block". After a
// message larger than the kept size its pages go back to the system.
#include <boost/asio/buffer.hpp>

#include <cstddef>
#include <string>

namespace hearth::net {

class MessageBuffer {
public:
    explicit MessageBuffer(std::size_t capacity);
    ~MessageBuffer();
    MessageBuffer(const MessageBuffer&) = delete;
    MessageBuffer& operator=(const MessageBuffer&) = delete;

    // The room after what has arrived so far (empty when the area is full).
    boost::asio::mutable_buffer room() const { return {base_ + size_, capacity_ - size_}; }
    void commit(std::size_t bytes) { size_ += bytes; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool full() const { return size_ == capacity_; }

    // The message so far as a string; the area is empty afterwards.
    std::string take();

    // Pages of a message bigger than this stay with the process only until the message is taken.
    static constexpr std::size_t kKeptBytes = 64 * 1024;

private:
    char* base_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    std::size_t reserved_ = 0; // the mapping's length, whole pages
    std::size_t touched_ = 0;  // the high-water mark since the pages were last given back
};

} // namespace hearth::net
