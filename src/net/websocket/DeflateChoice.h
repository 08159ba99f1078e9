#pragma once
// What goes out deflated once per-message deflate is agreed. A sender may leave any message uncompressed,
// and the game's payloads are mostly AES ciphertext, which deflate cannot shrink but pays for on both sides
// (its trees are rebuilt for every message). A message is deflated when a sample of it repeats itself.
// Boost 1.74 has no public switch for this: the stream's per-message compress flag is set here, for the two
// stream types the connection uses.
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <cstddef>
#include <string_view>

namespace hearth::net {

class DeflateChoice {
public:
    using PlainWs = boost::beast::websocket::stream<boost::beast::tcp_stream>;
    using TlsWs = boost::beast::websocket::stream<boost::beast::ssl_stream<boost::beast::tcp_stream>>;

    // True when deflate is likely to shrink the message: at least one in kRepeatShare of the 4-byte
    // sequences of its first kSampleBytes occurred before in the sample. Messages under kSmallest bytes are
    // sent as they are.
    static bool worthCompressing(std::string_view message);
    // Whether the next message written on the stream is deflated (when the extension is agreed).
    static void compressNext(PlainWs& ws, bool compress);
    static void compressNext(TlsWs& ws, bool compress);

    static constexpr std::size_t kSampleBytes = 512;
    static constexpr std::size_t kRepeatShare = 8;
    static constexpr std::size_t kSmallest = 128;
};

} // namespace hearth::net
