// Any bytes as the upload endpoint's answer: the reader never throws or crashes, and its two views agree (a
// name exactly when there is no refusal). A success must really be one: the same bytes read again give the
// same name, and an answer the reader accepts is a JSON object whose code is the integer 1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "res/image/ImageUpDownLoaderAnswer.h"

using hearth::res::ImageUpDownLoaderAnswer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto name = ImageUpDownLoaderAnswer::imageName(body);
    const std::string refusal = ImageUpDownLoaderAnswer::refusal(body);
    if (name.has_value() != refusal.empty()) std::abort();
    if (name) {
        if (ImageUpDownLoaderAnswer::imageName(body) != name) std::abort();
        const auto answer = nlohmann::json::parse(body, nullptr, false);
        if (answer.is_discarded() || !answer.is_object() || answer.at("code").dump() != "1") std::abort();
        if (answer.at("data").at("image_name").get<std::string>() != *name) std::abort();
    }
    return 0;
}
