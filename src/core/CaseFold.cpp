#include "core/CaseFold.h"

#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace hearth::core {

namespace {
// The next character of `s` from `i` on, folded; an ill-formed byte comes back as itself, marked negative so
// that it never equals a character.
int nextFolded(std::string_view s, int& i) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
    const int length = static_cast<int>(s.size());
    const int start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return -1 - bytes[start];
    return u_foldCase(c, U_FOLD_CASE_DEFAULT);
}
} // namespace

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    int i = 0, j = 0;
    const int na = static_cast<int>(a.size()), nb = static_cast<int>(b.size());
    while (i < na && j < nb)
        if (nextFolded(a, i) != nextFolded(b, j)) return false;
    return i == na && j == nb;
}

} // namespace hearth::core
