#include "net/websocket/DeflateChoice.h"

#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace hearth::net {

namespace {

// Reaches the stream's private state (an explicit instantiation may name private members); the friend it
// defines is the only thing that touches it.
template <class Stream, auto Impl> struct CompressFlag {
    friend void setCompressFlag(Stream& ws, bool compress) { (ws.*Impl)->wr_compress_opt = compress; }
};

void setCompressFlag(DeflateChoice::PlainWs& ws, bool compress);
void setCompressFlag(DeflateChoice::TlsWs& ws, bool compress);
template struct CompressFlag<DeflateChoice::PlainWs, &DeflateChoice::PlainWs::impl_>;
template struct CompressFlag<DeflateChoice::TlsWs, &DeflateChoice::TlsWs::impl_>;

} // namespace

bool DeflateChoice::worthCompressing(std::string_view message) {
    if (message.size() < kSmallest) return false;
    const std::size_t n = std::min(message.size(), kSampleBytes);
    const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
    // Where each 4-byte sequence (hashed) was last seen, plus one; 0 is never.
    std::array<std::uint16_t, 1024> seen{};
    std::size_t repeats = 0;
    for (std::size_t i = 0; i + 4 <= n; ++i) {
        std::uint32_t word;
        std::memcpy(&word, bytes + i, 4);
        const std::size_t slot = (word * 2654435761u) >> 22;
        const std::size_t before = seen[slot];
        if (before != 0 && std::memcmp(bytes + before - 1, bytes + i, 4) == 0) ++repeats;
        seen[slot] = static_cast<std::uint16_t>(i + 1);
    }
    return repeats * kRepeatShare >= n;
}

void DeflateChoice::compressNext(PlainWs& ws, bool compress) { setCompressFlag(ws, compress); }
void DeflateChoice::compressNext(TlsWs& ws, bool compress) { setCompressFlag(ws, compress); }

} // namespace hearth::net
