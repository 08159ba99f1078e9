#pragma once
// A one-line (or multi-line) text entry. Selecting it (a press on it, or Select()) focuses it: its whole
// text is selected, and the text typed from then on (SDL text input, or `--input` "text" lines; "\n" is
// the return key, "\b" backspace) replaces the selection or goes in at the caret. Backspace, Delete, the
// arrow keys, Home and End edit and move the caret. Every change of the text fires `onValueChanged` with
// it. Editing ends when the field loses the selection, or on Return in a single-line field; then
// `onEndEdit` fires with the final text.
//
// `contentType` limits the characters (whole numbers, decimals, letters and digits, PIN digits...),
// `characterLimit` the length (in characters, 0: none); a password shows as asterisks. The text is shown
// in `textComponent`; `placeholder` shows while the text is empty.
#include <memory>
#include <string>

#include "core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace hearth::engine {

class Text;

class InputField : public Selectable {
public:
    enum class ContentType {
        Standard = 0, Autocorrected = 1, IntegerNumber = 2, DecimalNumber = 3, Alphanumeric = 4, Name = 5,
        EmailAddress = 6, Password = 7, Pin = 8
    };
    enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };

    const std::string& text() const { return text_; }
    // Filtered by the content type and cut to the limit; fires onValueChanged when it changes.
    void setText(const std::string& t) { set(t, true); }
    void SetTextWithoutNotify(const std::string& t) { set(t, false); }
    int characterLimit() const { return limit_; }
    void setCharacterLimit(int n);
    ContentType contentType() const { return contentType_; }
    void setContentType(ContentType t);
    LineType lineType() const { return lineType_; }
    void setLineType(LineType t) { lineType_ = t; }
    bool readOnly = false;
    Text* textComponent() const;
    void setTextComponent(Text* t);
    class Graphic* placeholder() const;
    void setPlaceholder(class Graphic* g);

    bool isFocused() const { return focused_; }
    int caretPosition() const { return caret_; }
    void setCaretPosition(int p);
    int selectionAnchorPosition() const { return anchor_; }
    int selectionFocusPosition() const { return caret_; }
    void setSelection(int anchor, int focus);
    const std::shared_ptr<UIEvent>& onValueChanged() const { return onValueChanged_; }
    const std::shared_ptr<UIEvent>& onEndEdit() const { return onEndEdit_; }

    void ActivateInputField();
    void DeactivateInputField();
    // Types text as if it came from the keyboard (while focused).
    void typeText(const std::string& utf8);
    // The key handling of one frame (while focused): Backspace, Delete, arrows, Home, End, Return.
    void pressKey(int code);

    // A press on a field that is selected but no longer editing starts editing again.
    void OnPointerDown(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void set(const std::string& t, bool notify);
    void changed(std::u32string next, int caret);
    bool accepts(char32_t c, const std::u32string& s, int at) const;
    std::u32string filtered(const std::u32string& s) const;
    void refreshDisplay();
    void endEdit();

    std::string text_;
    int limit_ = 0;
    ContentType contentType_ = ContentType::Standard;
    LineType lineType_ = LineType::SingleLine;
    core::ObjectRef textComponent_, placeholder_;
    bool focused_ = false;
    int caret_ = 0, anchor_ = 0;
    std::shared_ptr<UIEvent> onValueChanged_ = std::make_shared<UIEvent>();
    std::shared_ptr<UIEvent> onEndEdit_ = std::make_shared<UIEvent>();
};

} // namespace hearth::engine
