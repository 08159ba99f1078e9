#pragma once
// A text that grows by appending, handed to scripts as one shared object (the loading screen's AppendText
// returns it): `Append(text)` adds and returns the builder, `ToString()` and `Length` read it, `Clear()` empties it.
#include <cstddef>
#include <string>

#include "core/Object.h"

namespace hearth::ui {

class StringBuilder : public core::Object {
public:
    StringBuilder& Append(const std::string& text) {
        text_ += text;
        return *this;
    }
    void Clear() { text_.clear(); }
    const std::string& ToString() const { return text_; }
    std::size_t Length() const { return text_.size(); }

private:
    std::string text_;
};

} // namespace hearth::ui
