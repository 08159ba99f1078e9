#pragma once
// Comparing names without regard to letter case, the same in every locale: each character of UTF-8 text is
// replaced by its simple case folding (one character for one: "Ä" and "ä", "Σ", "σ" and "ς", "Ж" and "ж" are
// equal; "ß" stays "ß", since expanding it to "ss" is full folding). Bytes that are no valid UTF-8 compare as
// they are.
#include <string_view>

namespace hearth::core {

bool equalIgnoringCase(std::string_view a, std::string_view b);

} // namespace hearth::core
