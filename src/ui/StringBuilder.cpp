/*
 * Registers the text builder with scripts. Append hands back the same builder, so calls can be
 * chained, and Length counts bytes, not letters: a three-byte UTF-8 letter adds 3.
 */
#include "ui/StringBuilder.h"

#include "core/ClassBuilder.h"

namespace hearth::ui {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<StringBuilder>(r, "StringBuilder")
        .constructor<>()
        .method("Append", +[](StringBuilder& b, std::string text) { return &b.Append(text); })
        .method("ToString", +[](StringBuilder& b) { return b.ToString(); })
        .method("Clear", &StringBuilder::Clear)
        .property("Length", +[](StringBuilder& b) { return static_cast<double>(b.Length()); });
});

} // namespace hearth::ui
