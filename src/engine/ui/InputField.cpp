/*
 * Edits a line or block of text from typed characters and keys, and shows it through a text
 * component and a placeholder. The text is stored as UTF-8, but carets, selections and limits
 * count code points, so each edit decodes the text, changes it and encodes it again. Typed edits
 * end in changed and assignments from outside go through set; both store the text, refresh the
 * display and then tell listeners. Focus opens an editing session, and endEdit closes it whether
 * the cause was a key, lost selection or disabling. Listeners may change the field, so state is
 * read again after they run.
 */
#include "engine/ui/InputField.h"

#include <algorithm>

#include "core/ClassBuilder.h"
#include "engine/event/EventSystem.h"
#include "engine/platform/Input.h"
#include "engine/platform/KeyCode.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace hearth::engine {

namespace {

std::u32string decode(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The first byte gives the length of the sequence; 0 marks a byte that cannot start one.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence cut short by the end of the string is handled here too, and moving on by one
        // byte guarantees that the loop ends.
        if (n == 0 || i + n > s.size()) { // not UTF-8: take the byte as it is
            out.push_back(c);
            ++i;
            continue;
        }
        // The mask removes the length bits of the first byte, and each further byte adds six bits.
        // The bytes C3 A9 give 3, then 3 * 64 + 41 = 233, which is e with an acute accent.
        char32_t cp = n == 1 ? c : c & (0x7f >> n);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        out.push_back(cp);
        i += static_cast<std::size_t>(n);
    }
    return out;
}

// The reverse of decode: the size of the code point selects one to four bytes. The euro sign,
// 20AC, becomes E2 82 AC.
std::string encode(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xc0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xe0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        } else {
            out.push_back(static_cast<char>(0xf0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        }
    }
    return out;
}

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }
// Code points from C0 upwards count as letters without a table, which lets in accented and
// non-Latin letters along with some symbols.
bool isLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0xc0; }

} // namespace

Text* InputField::textComponent() const { return textComponent_.as<Text>(); }
void InputField::setTextComponent(Text* t) {
    textComponent_ = t ? core::ObjectRef(t->shared_from_this()) : core::ObjectRef();
    if (awoken()) refreshDisplay();
}
Graphic* InputField::placeholder() const { return placeholder_.as<Graphic>(); }
void InputField::setPlaceholder(Graphic* g) {
    placeholder_ = g ? core::ObjectRef(g->shared_from_this()) : core::ObjectRef();
    if (awoken()) refreshDisplay();
}

void InputField::setCharacterLimit(int n) {
    // Zero means no limit, and negative values are turned into zero. Once the field is awake, text
    // that is now too long is cut at once and listeners are told.
    limit_ = std::max(0, n);
    if (awoken()) set(text_, true);
}

void InputField::setContentType(ContentType t) {
    contentType_ = t;
    if (awoken()) set(text_, true);
}

// Judges one character against the text it would join: `s` is that text without the character and
// without any replaced selection, and `at` is the insertion position.
bool InputField::accepts(char32_t c, const std::u32string& s, int at) const {
    // Has to come before the control character test, which would refuse a newline in every line
    // type.
    if (c == '\n') return lineType_ == LineType::MultiLineNewline;
    if (c < 0x20 || c == 0x7f) return false;
    switch (contentType_) {
    case ContentType::IntegerNumber:
        // A minus is accepted at the very front and just once, so "-5" can be typed but "5-"
        // cannot.
        return isDigit(c) || (c == '-' && at == 0 && s.find(U'-') == std::u32string::npos);
    case ContentType::DecimalNumber:
        return isDigit(c) || (c == '-' && at == 0 && s.find(U'-') == std::u32string::npos) ||
               (c == '.' && s.find(U'.') == std::u32string::npos);
    case ContentType::Pin: return isDigit(c);
    case ContentType::Alphanumeric: return isDigit(c) || isLetter(c);
    case ContentType::Name: return isLetter(c) || c == ' ' || c == '\'' || c == '-';
    case ContentType::EmailAddress: return c != ' ';
    default: return true;
    }
}

std::u32string InputField::filtered(const std::u32string& s) const {
    std::u32string out;
    for (char32_t c : s) {
        // The limit counts characters kept, so refused ones do not use it up.
        if (limit_ > 0 && static_cast<int>(out.size()) >= limit_) break;
        // Each character is tested against what has been kept so far. As a decimal number,
        // "1-2.3.4" becomes "12.34": the minus is not in front and the second point is a repeat.
        if (accepts(c, out, static_cast<int>(out.size()))) out.push_back(c);
    }
    return out;
}

void InputField::set(const std::string& t, bool notify) {
    // Before waking, the text is stored as given, because the limit and content type may not have
    // been set yet. OnEnable passes it through the filter later.
    if (!awoken()) {
        text_ = t;
        return;
    }
    const std::u32string next = filtered(decode(t));
    const std::string utf8 = encode(next);
    const int len = static_cast<int>(next.size());
    // The caret and anchor keep their places where they can and move back just when the new text
    // is shorter.
    caret_ = std::min(caret_, len);
    anchor_ = std::min(anchor_, len);
    // Compared after filtering, so an assignment that changes nothing after refused characters are
    // dropped raises no event.
    if (utf8 == text_) {
        refreshDisplay();
        return;
    }
    text_ = utf8;
    refreshDisplay();
    if (notify) {
        // The local copy keeps the event alive while it runs, even if a listener destroys the
        // field.
        std::shared_ptr<UIEvent> event = onValueChanged_;
        event->Invoke({core::Value(text_)});
    }
}

// Stores the result of a typed edit. Callers have already applied the filter and the limit, so
// neither is checked again. Caret and text are both updated before the event, so a listener sees
// them in agreement.
void InputField::changed(std::u32string next, int caret) {
    caret_ = anchor_ = caret;
    const std::string utf8 = encode(next);
    if (utf8 == text_) {
        refreshDisplay();
        return;
    }
    text_ = utf8;
    refreshDisplay();
    std::shared_ptr<UIEvent> event = onValueChanged_;
    event->Invoke({core::Value(text_)});
}

void InputField::setCaretPosition(int p) {
    const int len = static_cast<int>(decode(text_).size());
    caret_ = anchor_ = std::clamp(p, 0, len);
}

void InputField::setSelection(int anchor, int focus) {
    // Clamped in code points. The anchor may lie after the focus, so editing code sorts the two
    // before using them.
    const int len = static_cast<int>(decode(text_).size());
    anchor_ = std::clamp(anchor, 0, len);
    caret_ = std::clamp(focus, 0, len);
}

void InputField::typeText(const std::string& utf8) {
    if (!focused_ || readOnly) return;
    for (char32_t c : decode(utf8)) {
        if (!focused_) return; // a listener or the return key ended editing
        if (c == '\b') {
            pressKey(static_cast<int>(KeyCode::Backspace));
            continue;
        }
        if (c == '\n' || c == '\r') {
            // In single-line modes a line break acts as the return key and ends editing, and the
            // characters after it are dropped by the focus test above.
            if (lineType_ != LineType::MultiLineNewline) {
                pressKey(static_cast<int>(KeyCode::Return));
                continue;
            }
            c = '\n';
        }
        // Decoded again for each character, because a listener called for the previous one may
        // have changed the text or the caret.
        std::u32string s = decode(text_);
        const int lo = std::min(anchor_, caret_), hi = std::max(anchor_, caret_);
        s.erase(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo));
        // Measured with the selection already removed, so a full field can still be typed over.
        // With a limit of 5 and "ell" selected in "hello", typing "a" gives "hao".
        if (limit_ > 0 && static_cast<int>(s.size()) >= limit_) {
            if (hi != lo) changed(std::move(s), lo); // the selection still goes
            continue;
        }
        // The selection was removed from a local copy, so a refused character leaves both the text
        // and the selection as they were.
        if (!accepts(c, s, lo)) continue;
        s.insert(s.begin() + lo, c);
        changed(std::move(s), lo + 1);
    }
}

void InputField::pressKey(int code) {
    if (!focused_) return;
    std::u32string s = decode(text_);
    const int len = static_cast<int>(s.size());
    const int lo = std::min(anchor_, caret_), hi = std::max(anchor_, caret_);
    switch (static_cast<KeyCode>(code)) {
    case KeyCode::Backspace:
    case KeyCode::Delete:
        // A read-only field refuses deletion but still lets the caret keys work.
        if (readOnly) return;
        // With a selection, both keys delete it; without one, backspace takes the character before
        // the caret and delete the one after. At either end of the text there is nothing to take
        // and no event is raised.
        if (hi > lo) {
            s.erase(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo));
            changed(std::move(s), lo);
        } else if (static_cast<KeyCode>(code) == KeyCode::Backspace && lo > 0) {
            s.erase(static_cast<std::size_t>(lo - 1), 1);
            changed(std::move(s), lo - 1);
        } else if (static_cast<KeyCode>(code) == KeyCode::Delete && lo < len) {
            s.erase(static_cast<std::size_t>(lo), 1);
            changed(std::move(s), lo);
        }
        return;
    // With a selection, the arrow goes to its near edge without taking a further step. Otherwise
    // the clamp in setCaretPosition stops the caret at the ends.
    case KeyCode::LeftArrow: setCaretPosition(hi > lo ? lo : caret_ - 1); return;
    case KeyCode::RightArrow: setCaretPosition(hi > lo ? hi : caret_ + 1); return;
    case KeyCode::Home: setCaretPosition(0); return;
    case KeyCode::End: setCaretPosition(len); return;
    case KeyCode::Return:
    case KeyCode::KeypadEnter:
        // typeText and pressKey call each other over line breaks, but both test the line type, so
        // a break is passed on at most once.
        if (lineType_ == LineType::MultiLineNewline) {
            typeText("\n");
            return;
        }
        DeactivateInputField();
        return;
    default: return;
    }
}

void InputField::ActivateInputField() {
    // Being already focused makes this a no-op, so a press that also selects the object cannot
    // select the text again over a caret already placed.
    if (!IsInteractable() || focused_) return;
    focused_ = true;
    // Focusing selects the whole text, as on a phone: typing replaces it.
    anchor_ = 0;
    caret_ = static_cast<int>(decode(text_).size());
    refreshDisplay();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    endEdit();
}

void InputField::endEdit() {
    // Cleared before the event, so a listener that deactivates the field again does not raise a
    // second end of editing.
    focused_ = false;
    // Drops the selection and leaves the caret where it was.
    anchor_ = caret_;
    refreshDisplay();
    std::shared_ptr<UIEvent> event = onEndEdit_;
    event->Invoke({core::Value(text_)});
}

void InputField::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) ActivateInputField();
}

void InputField::OnSelect() {
    Selectable::OnSelect();
    ActivateInputField();
}

void InputField::OnDeselect() {
    // Editing is closed first, so listeners get the final text before the base class handles the
    // loss of selection.
    DeactivateInputField();
    Selectable::OnDeselect();
}

void InputField::refreshDisplay() {
    if (Text* t = textComponent()) {
        // One star is shown per code point, not per byte, so an accented letter gives a single
        // star. The stored text is not changed.
        if (contentType_ == ContentType::Password || contentType_ == ContentType::Pin)
            t->setText(std::string(decode(text_).size(), '*'));
        else
            t->setText(text_);
    }
    // The placeholder depends on the text alone: it stays visible in a focused field until
    // something is typed.
    if (Graphic* p = placeholder()) p->setEnabled(text_.empty());
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    set(text_, false);
    refreshDisplay();
}

void InputField::OnDisable() {
    // A field switched off in the middle of editing still reports the end of it, with the text as
    // it stands.
    if (focused_) endEdit();
    Selectable::OnDisable();
}

void InputField::Update() {
    if (!focused_) return;
    // Focus is tested again for each key, because return, or a listener told of a change, may end
    // editing partway through the list.
    for (KeyCode k : {KeyCode::Backspace, KeyCode::Delete, KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::Home,
                      KeyCode::End, KeyCode::Return, KeyCode::KeypadEnter})
        if (focused_ && Input::GetKeyDown(static_cast<int>(k))) pressKey(static_cast<int>(k));
    // Characters come after the keys, so a deletion pressed in the same frame is applied before
    // new text goes in.
    if (focused_ && !Input::inputString().empty()) typeText(Input::inputString());
}

// Content and line types from scripts are clamped to their enum ranges. The caret and selection
// are given as getters here and are moved through the two methods, which clamp them to the text.
static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<InputField>(r, "InputField", "Engine")
        .base<Selectable>()
        .constructor<>()
        .property("text", &InputField::text, &InputField::setText)
        .property("characterLimit", &InputField::characterLimit, &InputField::setCharacterLimit)
        .property("contentType", +[](InputField& f) { return static_cast<int>(f.contentType()); },
                  +[](InputField& f, int t) { f.setContentType(static_cast<InputField::ContentType>(std::clamp(t, 0, 8))); })
        .property("lineType", +[](InputField& f) { return static_cast<int>(f.lineType()); },
                  +[](InputField& f, int t) { f.setLineType(static_cast<InputField::LineType>(std::clamp(t, 0, 2))); })
        .field("readOnly", &InputField::readOnly)
        .property("textComponent", &InputField::textComponent, &InputField::setTextComponent)
        .property("placeholder", &InputField::placeholder, &InputField::setPlaceholder)
        .property("isFocused", &InputField::isFocused)
        .property("caretPosition", &InputField::caretPosition)
        .property("selectionAnchorPosition", &InputField::selectionAnchorPosition)
        .property("selectionFocusPosition", &InputField::selectionFocusPosition)
        .property("onValueChanged", +[](InputField& f) { return f.onValueChanged(); })
        .property("onEndEdit", +[](InputField& f) { return f.onEndEdit(); })
        .method("SetTextWithoutNotify", &InputField::SetTextWithoutNotify)
        .method("ActivateInputField", &InputField::ActivateInputField)
        .method("DeactivateInputField", &InputField::DeactivateInputField)
        .method("SetCaretPosition", &InputField::setCaretPosition)
        .method("SetSelection", &InputField::setSelection);
});

} // namespace hearth::engine
