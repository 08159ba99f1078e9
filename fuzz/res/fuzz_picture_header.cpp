// The picture header probe runs on whatever a server sends before any decoder sees it: it must read only
// inside the bytes and answer a size only for a PNG or JPEG header.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "res/http/HttpTransport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const auto picture = hearth::res::HttpTransport::pictureSize(in);
    if (picture) {
        const bool png = in.size() >= 24 && in.substr(0, 4) == "\x89PNG";
        const bool jpeg = in.size() >= 4 && static_cast<unsigned char>(in[0]) == 0xFF &&
                          static_cast<unsigned char>(in[1]) == 0xD8;
        if (!png && !jpeg) std::abort();
        if (jpeg && (picture->width > 0xFFFF || picture->height > 0xFFFF)) std::abort();
    }
    return 0;
}
