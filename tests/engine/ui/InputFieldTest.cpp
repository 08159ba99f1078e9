// Input fields: focus by a tap, typed text from the frame's input, editing keys, end of editing, content
// types and limits, and what the text component shows.
#include <gtest/gtest.h>

#include "../UITestSupport.h"
#include "engine/platform/KeyCode.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

using namespace uitest;

namespace {

// Drives an input field through simulated taps and keys and checks its text, its label and the two
// events it fires. SetUp places a 300 by 40 field at (100, 100), so the taps at (150, 120) land on
// it. Typed text and keys are handed to Input inside a frame, and the field takes them up if it is
// focused. Two listeners fill changes and ends, which texts() turns into plain strings for
// comparison.
class InputFieldTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        canvas = makeCanvas();
        SceneObject* o = makeRect(canvas, "Name", 100, 100, 300, 40);
        o->AddComponent<Image>();
        label = makeRect(o, "Text", 0, 0, 300, 40)->AddComponent<Text>();
        hint = makeRect(o, "Placeholder", 0, 0, 300, 40)->AddComponent<Text>();
        field = o->AddComponent<InputField>();
        field->setTextComponent(label);
        field->setPlaceholder(hint);
        field->onValueChanged()->AddListener(recorder(changes));
        field->onEndEdit()->AddListener(recorder(ends));
    }
    void type(const std::string& s) { frame([s] { Input::typeText(s); }); }
    // Press and release go into separate frames, so the key is down for a whole frame before it is
    // let go.
    void key(KeyCode k) {
        frame([k] { Input::pressKey(static_cast<int>(k)); });
        frame([k] { Input::releaseKey(static_cast<int>(k)); });
    }
    // Takes the first value of each recorded call; at() throws if an event was fired without
    // values.
    static std::vector<std::string> texts(const std::vector<core::Values>& calls) {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.at(0).asText());
        return out;
    }
    SceneObject* canvas = nullptr;
    Text* label = nullptr;
    Text* hint = nullptr;
    InputField* field = nullptr;
    std::vector<core::Values> changes, ends;
};

TEST_F(InputFieldTest, ATapFocusesTheFieldAndTypedTextGoesIn) {
    type("ignored"); // nothing is focused yet
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(hint->enabled());
    tap(150, 120);
    EXPECT_TRUE(field->isFocused());
    type("héllo");
    EXPECT_EQ(field->text(), "héllo");
    EXPECT_EQ(label->text(), "héllo");
    EXPECT_FALSE(hint->enabled());
    // The change event fires once per character, even though all five arrive in a single typeText
    // call.
    EXPECT_EQ(texts(changes), (std::vector<std::string>{"h", "hé", "hél", "héll", "héllo"}));
    // The caret counts characters, not bytes: in UTF-8 the é takes two bytes, so the text is six
    // bytes long.
    EXPECT_EQ(field->caretPosition(), 5);
}

TEST_F(InputFieldTest, EditingKeysAndTheReturnKeyEndingASingleLine) {
    field->setText("abc");
    changes.clear();
    tap(150, 120); // focusing selects everything
    type("x");
    EXPECT_EQ(field->text(), "x");
    // The backspace deletes before the caret: x grows to xy and xyz, then falls back to xy.
    type("yz\b");
    EXPECT_EQ(field->text(), "xy");
    key(KeyCode::Home);
    type("0");
    EXPECT_EQ(field->text(), "0xy");
    // The caret stands after the 0 just typed, so Delete takes the x that follows it.
    key(KeyCode::Delete);
    EXPECT_EQ(field->text(), "0y");
    key(KeyCode::Return);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(texts(ends), (std::vector<std::string>{"0y"}));
    type("more");
    EXPECT_EQ(field->text(), "0y");
}

TEST_F(InputFieldTest, EditingEndsWhenTheFieldLosesTheSelection) {
    tap(150, 120);
    type("bob\n"); // a scripted return key
    EXPECT_EQ(texts(ends), (std::vector<std::string>{"bob"}));
    tap(150, 120);
    // The second tap selected bob, so the ! replaces it instead of being appended.
    type("!");
    tap(700, 500); // elsewhere
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(texts(ends), (std::vector<std::string>{"bob", "!"}));
}

TEST_F(InputFieldTest, ContentTypesAndTheLimitFilterWhatGoesIn) {
    struct Case {
        InputField::ContentType type;
        int limit;
        std::string typed, kept, shown;
    };
    // A limit of 0 means no limit. IntegerNumber keeps a minus sign at the start but drops the
    // later one, the x and the point, so "-1x2-3.4" gives -1234. Pin drops the a and then stops at
    // four characters, so "12a345" loses its 5.
    const Case cases[] = {
        {InputField::ContentType::Standard, 0, "a b!", "a b!", "a b!"},
        {InputField::ContentType::IntegerNumber, 0, "-1x2-3.4", "-1234", "-1234"},
        {InputField::ContentType::DecimalNumber, 0, "1.2.3", "1.23", "1.23"},
        {InputField::ContentType::Alphanumeric, 0, "ab_12 c", "ab12c", "ab12c"},
        {InputField::ContentType::Pin, 4, "12a345", "1234", "****"},
        {InputField::ContentType::Password, 0, "s3cret", "s3cret", "******"},
        {InputField::ContentType::Standard, 3, "abcdef", "abc", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field->DeactivateInputField();
        field->setContentType(c.type);
        field->setCharacterLimit(c.limit);
        field->setText("");
        field->ActivateInputField();
        type(c.typed);
        EXPECT_EQ(field->text(), c.kept);
        EXPECT_EQ(label->text(), c.shown);
    }
    // Text set by code goes through the same filter.
    field->setContentType(InputField::ContentType::IntegerNumber);
    // The last case left a limit of 3; without it the content type alone decides what is kept.
    field->setCharacterLimit(0);
    field->setText("4a2");
    EXPECT_EQ(field->text(), "42");
}

TEST_F(InputFieldTest, AReadOnlyOrNonInteractableFieldTakesNoTyping) {
    field->readOnly = true;
    tap(150, 120);
    type("abc");
    EXPECT_EQ(field->text(), "");
    field->readOnly = false;
    // Ends any focus left from the first tap, so that the check below depends on the second tap
    // alone.
    field->DeactivateInputField();
    field->setInteractable(false);
    tap(150, 120);
    EXPECT_FALSE(field->isFocused());
}

} // namespace
