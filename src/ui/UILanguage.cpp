/*
 * Fills text widgets from the language table and fills them again when the language changes. The
 * table and the list of components are static and shared; the first GetText loads the table and,
 * with it, the saved language. Awake enters a component in the list and OnDestroy takes it out,
 * which is how SetLanguageType reaches the living ones.
 */
#include "ui/UILanguage.h"

#include <algorithm>
#include <charconv>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "engine/world/TextMesh.h"
#include "host/AppInfo.h"
#include "net/data/CsvConfig.h"

namespace hearth::ui {

void UILanguage::load() {
    // The flag is set only after the table has been read, so a load that throws is tried again by
    // the next GetText.
    if (loaded_) return;
    net::CsvConfig config("language");
    std::map<int, std::vector<std::string>> rows;
    const net::CsvRows& table = *config.datas;
    // Row 0 is skipped.
    for (std::size_t r = 1; r < table.rowCount(); ++r) {
        const std::string_view key = table.field(r, 0);
        int textId = 0;
        // A key that does not begin with a number drops its row. Only the leading digits count, so
        // "12a" is read as 12, and a later row with the same id replaces the earlier one.
        if (std::from_chars(key.data(), key.data() + key.size(), textId).ec != std::errc()) continue;
        std::vector<std::string> texts;
        // The id in column 0 is kept as well, so that a language number indexes the row directly,
        // without an offset.
        for (std::size_t c = 0; c < table.fieldCount(r); ++c) texts.emplace_back(table.field(r, c));
        rows[textId] = std::move(texts);
    }
    map_ = std::move(rows);
    loaded_ = true;
    host::AppInfo::language = engine::Preferences::GetInt("LanguageType", 2);
}

std::string UILanguage::GetText(int textId) {
    load();
    const auto it = map_.find(textId);
    if (it == map_.end()) return {};
    const int column = host::AppInfo::language;
    // A row of three fields serves columns 0 to 2; language 3 throws.
    if (column < 0 || static_cast<std::size_t>(column) >= it->second.size())
        throw core::Error("UILanguage.GetText: text " + std::to_string(textId) + " has no column for language " +
                          std::to_string(column));
    return it->second[static_cast<std::size_t>(column)];
}

void UILanguage::SetLanguageType(int type) {
    if (type == host::AppInfo::language) return;
    host::AppInfo::language = type;
    engine::Preferences::SetInt("LanguageType", type);
    for (UILanguage* u : living()) u->Reset();
}

std::vector<UILanguage*> UILanguage::living() {
    std::vector<UILanguage*> out;
    // Dead entries are dropped first, so the loop below hands out no null pointers.
    std::erase_if(textList_, [](const core::Weak<UILanguage>& w) { return w.expired(); });
    for (const auto& w : textList_) out.push_back(w.get());
    return out;
}

void UILanguage::Reset() {
    try {
        const std::string text = GetText(id);
        if (text.empty()) return;
        // A Text takes precedence; the TextMesh is tried only when the object has no Text.
        if (auto* t = GetComponent<engine::Text>())
            t->setText(text);
        else if (auto* m = GetComponent<engine::TextMesh>())
            m->text = text;
    } catch (const std::exception&) {
        // A table that does not load or a row without the column: the widget keeps its text.
    }
}

void UILanguage::Awake() {
    // Inserting at the front is what keeps the list newest first.
    textList_.insert(textList_.begin(), core::Weak<UILanguage>(this));
    Reset();
}

void UILanguage::OnDestroy() {
    std::erase_if(textList_, [this](const core::Weak<UILanguage>& w) { return w.is(this) || w.expired(); });
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<UILanguage>(r, "UILanguage")
        .base<engine::Behaviour>()
        .constructor<>()
        .staticMethod("SetLanguageType", +[](int type) { UILanguage::SetLanguageType(type); })
        .staticMethod("GetText", +[](int textId) { return UILanguage::GetText(textId); })
        .method("Reset", +[](UILanguage& u) { u.Reset(); })
        .property("id", +[](UILanguage& u) { return u.id; }, +[](UILanguage& u, int v) { u.id = v; });
});

} // namespace hearth::ui
