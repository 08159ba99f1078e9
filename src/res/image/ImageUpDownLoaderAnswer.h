#pragma once
// Reads the upload endpoint's answer: a JSON object whose "code" is the number 1 on success, with the name the
// server gave the stored picture at "data" / "image_name". Kept apart from the component so that the parser
// can be tested and fuzzed on its own: it sees bytes straight from the network.
#include <optional>
#include <string>
#include <string_view>

namespace hearth::res {

class ImageUpDownLoaderAnswer {
public:
    // The stored picture's name when `body` is a success answer; none for anything else: text that is not
    // JSON, a value that is not an object, a "code" other than the integer 1 (the text "1" and the number 1.0
    // included: the code must read back as the integer 1), a missing "data" object or an "image_name" that is
    // missing or not text. Never throws.
    static std::optional<std::string> imageName(std::string_view body);
    // Why imageName() gave none, for a log line ("not JSON", "code is not 1", ...); empty for a success answer.
    static std::string refusal(std::string_view body);
};

} // namespace hearth::res
