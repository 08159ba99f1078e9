#include "res/image/ImageUpDownLoaderAnswer.h"

#include <nlohmann/json.hpp>

namespace hearth::res {

namespace {

struct Reading {
    std::optional<std::string> name;
    std::string refusal;
};

Reading read(std::string_view body) {
    // The non-throwing parse turns any malformed text into a discarded value.
    const nlohmann::json answer = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (answer.is_discarded()) return {std::nullopt, "not JSON"};
    if (!answer.is_object()) return {std::nullopt, "not a JSON object"};
    const auto code = answer.find("code");
    if (code == answer.end()) return {std::nullopt, "no code"};
    // The code counts when its JSON text reads back as the integer 1: the numbers 1 (signed or unsigned) do,
    // the text "1", the number 1.0 and true do not.
    const bool isOne = (code->is_number_integer() || code->is_number_unsigned()) && code->dump() == "1";
    if (!isOne) {
        // Only the start of the code goes into the log line: an answer may put anything there.
        std::string shown = code->dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
        if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
        return {std::nullopt, "code is " + shown};
    }
    const auto data = answer.find("data");
    if (data == answer.end() || !data->is_object()) return {std::nullopt, "no data object"};
    const auto name = data->find("image_name");
    if (name == data->end()) return {std::nullopt, "no image_name"};
    if (!name->is_string()) return {std::nullopt, "image_name is not text"};
    return {name->get<std::string>(), {}};
}

} // namespace

std::optional<std::string> ImageUpDownLoaderAnswer::imageName(std::string_view body) {
    try {
        return read(body).name;
    } catch (...) {
        // The non-throwing parse leaves only allocation failures; an answer that cannot be read is no success.
        return std::nullopt;
    }
}

std::string ImageUpDownLoaderAnswer::refusal(std::string_view body) {
    try {
        return read(body).refusal;
    } catch (...) {
        return "unreadable";
    }
}

} // namespace hearth::res
