/*
 * Texts are looked up by id and language in a small table served by a replaced asset reader, and
 * pushed into real text widgets; the last case checks a toggle colouring its label. The chosen
 * language is static and is mirrored in the preferences, so SetUp fixes both before a test runs. A
 * widget gets its text when Reset is called, and again when the language changes, through the list
 * of living widgets. No frames are run: effects are checked straight after the calls.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "core/Error.h"

#include "engine/object/Engine.h"
#include "engine/object/LifeCycle.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "host/AppInfo.h"
#include "net/data/TextAssetSource.h"
#include "ui/ToggleText.h"
#include "ui/UILanguage.h"

using namespace hearth;

namespace {

// Ids 1..3; language 2 and 3 columns; id 2 has no Thai text; id 3 stops at column 2.
constexpr const char kTable[] =
    "id,c1,c2,c3\n"
    "1,one-1,one-2,one-3\n"
    "2,two-1,two-2,\n"
    "3,three-1,three-2\n"
    "1,uno-1,uno-2,uno-3\n";

class UILanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's
        // preferences.
        dir = std::filesystem::temp_directory_path() / ("uilang-" + std::to_string(::getpid()));
        engine::Preferences::open(dir.string());
        // Written before the first lookup, because that lookup is what reads it.
        engine::Preferences::SetInt("LanguageType", 2);
        net::TextAssetSource::read = [](const std::string& bundle, const std::string& name) -> std::optional<std::string> {
            if (bundle == "config" && name == "language") return std::string(kTable);
            return std::nullopt;
        };
        ui::UILanguage::GetText(1); // loads the table, reads the language preference
        // Names the language outright, so a test does not depend on whether the lookup above read
        // the preference again.
        ui::UILanguage::SetLanguageType(2);
    }
    void TearDown() override {
        // Objects go while the preferences are still open, and the preferences are closed before
        // their directory is removed.
        engine::Engine::instance().reset();
        engine::Preferences::close();
        std::filesystem::remove_all(dir);
    }
    // The old text is set first so that a lookup yielding nothing can be told from one that fills
    // the widget. The id must be in place before Reset, which does the lookup.
    engine::Text* label(const std::string& name, int id, const std::string& before) {
        engine::SceneObject* o = engine::SceneObject::New(name);
        auto* t = o->AddComponent<engine::Text>();
        t->setText(before);
        auto* u = o->AddComponent<ui::UILanguage>();
        u->id = id;
        u->Reset();
        return t;
    }
    std::filesystem::path dir;
};

} // namespace

TEST_F(UILanguageTest, TextsFollowTheLanguageAndALaterRowWins) {
    EXPECT_EQ(host::AppInfo::language, 2);
    // Id 1 has two rows; the later replaces the earlier, so language 2 gives uno-2 and not one-2.
    EXPECT_EQ(ui::UILanguage::GetText(1), "uno-2");
    EXPECT_EQ(ui::UILanguage::GetText(9), "");
    engine::Text* a = label("a", 1, "old");
    engine::Text* b = label("b", 2, "old");
    EXPECT_EQ(a->text(), "uno-2");
    EXPECT_EQ(b->text(), "two-2");

    // Row 2 ends in a comma, so its third text exists but is empty and is skipped. Row 3 lacks the
    // column altogether, which is an error for a direct lookup.
    ui::UILanguage::SetLanguageType(3);
    EXPECT_EQ(engine::Preferences::GetInt("LanguageType", 0), 3);
    EXPECT_EQ(a->text(), "uno-3") << "living widgets are re-filled";
    EXPECT_EQ(b->text(), "two-2") << "an empty text keeps what the widget shows";
    EXPECT_THROW(ui::UILanguage::GetText(3), core::Error) << "a row without the language's column";
    engine::Text* c = label("c", 3, "kept");
    EXPECT_EQ(c->text(), "kept") << "inside Reset the error is swallowed";
    engine::Text* d = label("d", 42, "mine");
    EXPECT_EQ(d->text(), "mine");
}

TEST_F(UILanguageTest, TheNewestWidgetComesFirstAndTheDestroyedLeave) {
    label("first", 1, "");
    engine::Text* second = label("second", 2, "");
    label("third", 1, "");
    std::vector<std::string> names;
    for (ui::UILanguage* u : ui::UILanguage::living()) names.push_back(u->sceneObject().name());
    EXPECT_EQ(names, (std::vector<std::string>{"third", "second", "first"}));
    // Destroys within the call, so the list can be read without running a frame. The pointer
    // second is dead from here on.
    engine::LifeCycle::DestroyImmediate(&second->sceneObject());
    names.clear();
    for (ui::UILanguage* u : ui::UILanguage::living()) names.push_back(u->sceneObject().name());
    EXPECT_EQ(names, (std::vector<std::string>{"third", "first"}));
}

TEST_F(UILanguageTest, SettingTheSameLanguageAgainWritesAndRefillsNothing) {
    engine::Text* a = label("a", 1, "");
    ASSERT_EQ(a->text(), "uno-2");
    // The text and the 7 below are markers: had the call done its work, they would have become
    // uno-2 and 2.
    a->setText("changed");
    engine::Preferences::SetInt("LanguageType", 7);
    ui::UILanguage::SetLanguageType(2);
    EXPECT_EQ(engine::Preferences::GetInt("LanguageType", 0), 7);
    EXPECT_EQ(a->text(), "changed");
}

TEST_F(UILanguageTest, AToggleColoursItsLabelByItsState) {
    engine::SceneObject* o = engine::SceneObject::New("toggle");
    auto* toggle = o->AddComponent<engine::Toggle>();
    engine::SceneObject* l = engine::SceneObject::New("label");
    auto* text = l->AddComponent<engine::Text>();
    auto* tt = o->AddComponent<ui::ToggleText>();
    tt->Text = core::Weak<engine::Text>(text);
    tt->OnColor = {0, 1, 0, 1};
    tt->OffColor = {1, 0, 0, 1};
    // Called by hand as no frame runs. It applies the colour for the present state; later changes
    // of the toggle then recolour the label at once.
    tt->Start();
    EXPECT_EQ(text->color(), (core::Color{1, 0, 0, 1})) << "off at the start";
    toggle->setIsOn(true);
    EXPECT_EQ(text->color(), (core::Color{0, 1, 0, 1}));
    toggle->setIsOn(false);
    EXPECT_EQ(text->color(), (core::Color{1, 0, 0, 1}));
}
