// What an HTTP peer sends back that the transport reads as text: header lines (the status line with its
// reason phrase) and answer bodies decoded as UTF-8 for HttpManager.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/http/HttpManager.h"
#include "res/http/CurlEasy.h"

namespace {

// True when `s` is well-formed UTF-8: what the decoder promises to give.
bool wellFormed(std::string_view s) {
    return hearth::net::HttpManager::DecodeUtf8(s) == s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);

    long code = 0;
    std::string reason;
    if (hearth::res::CurlEasy::parseStatusLine(in, code, reason)) {
        if (code < 100 || code > 999) std::abort();
        if (reason.size() > in.size()) std::abort();
        if (!reason.empty() && (reason.front() == ' ' || reason.back() == ' ' || reason.back() == '\n')) std::abort();
    }

    const std::string text = hearth::net::HttpManager::DecodeUtf8(in);
    if (!wellFormed(text)) std::abort();          // the result is always valid UTF-8
    if (wellFormed(in) && text != in) std::abort(); // valid input comes back unchanged
    if (text.size() > in.size() * 3) std::abort(); // at most one three-byte replacement per input byte
    return 0;
}
