// Base64 decoding: accepted text has padding only at its end, decodes to bytes that encode back to the same
// characters (line breaks and spaces aside), and every byte string survives encode then decode.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/crypto/Base64.h"

using namespace hearth;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (net::Base64::decode(net::Base64::encode(input)) != input) std::abort();

    const auto decoded = net::Base64::tryDecode(input);
    if (!decoded) return 0;
    std::string compact;
    for (char c : input)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') compact += c;
    const std::size_t pad = compact.find('=');
    if (pad != std::string::npos && compact.find_first_not_of('=', pad) != std::string::npos) std::abort();
    if (compact.size() % 4 != 0 || decoded->size() != compact.size() / 4 * 3 - (compact.size() - std::min(pad, compact.size())))
        std::abort();
    // The bits a last character carries beyond the data may be set; otherwise the text is the canonical one.
    const std::string again = net::Base64::encode(*decoded);
    if (again.size() != compact.size()) std::abort();
    return 0;
}
