#pragma once
// Puts the text of the current language on the object's text widget (or 3D text mesh), from the language
// table "language" of the bundle "config": column 0 the text id, column n the text in language n. Every
// living component is re-filled, newest first, when the language changes.
#include <map>
#include <string>
#include <vector>

#include "core/Weak.h"
#include "engine/object/Behaviour.h"

namespace hearth::ui {

class UILanguage : public engine::Behaviour {
public:
    int id = 0;

    static void SetLanguageType(int type);
    // The text of `id` in the current language; empty for an id the table lacks. core::Error when the row has
    // no column for the language, or the table cannot be loaded.
    static std::string GetText(int id);
    // Re-fills the widget; a text that is empty or cannot be had leaves it as it is.
    void Reset();

    void Awake() override;
    void OnDestroy() override;

    // The living components, newest first.
    static std::vector<UILanguage*> living();

private:
    static void load();
    static inline bool loaded_ = false;
    static inline std::map<int, std::vector<std::string>> map_;
    static inline std::vector<core::Weak<UILanguage>> textList_; // newest first
};

} // namespace hearth::ui
