/*
 * Reads animation clips from JSON and writes their values onto a scene object tree. The asset
 * loader hands the text to parse, which checks it, resolves each property name to a target and
 * component, and sorts the keys. During play, wrapTime first turns a running time into a place in
 * the clip, then SampleAnimation evaluates each curve there and sets one component on the object
 * its path finds. Sampling keeps no state in the clip, so several players can share one.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "core/Log.h"
#include "engine/asset/AssetTypes.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/world/SpriteRenderer.h"

namespace hearth::engine {

namespace {

// Numbers must match an enum value exactly, so 3 is refused although it lies between valid ones.
// "Clamp" is a second spelling of Once. Whatever is not recognised falls through to the error at
// the end.
WrapMode wrapFrom(const nlohmann::json& j, const std::string& label) {
    if (j.is_number_integer()) {
        const int v = j.get<int>();
        if (v == 0 || v == 1 || v == 2 || v == 4 || v == 8) return static_cast<WrapMode>(v);
    } else if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s == "Default") return WrapMode::Default;
        if (s == "Once" || s == "Clamp") return WrapMode::Once;
        if (s == "Loop") return WrapMode::Loop;
        if (s == "PingPong") return WrapMode::PingPong;
        if (s == "ClampForever") return WrapMode::ClampForever;
    }
    throw core::Error(label + ": wrapMode " + j.dump() + " is not a wrap mode");
}

void targetFrom(const std::string& property, AnimationClip::Curve& c, const std::string& label) {
    using T = AnimationClip::Target;
    if (property == "active") {
        c.target = T::Active;
        return;
    }
    // Splits at the last dot: "localPosition.y" gives base "localPosition" and part "y", which
    // becomes component 1, its place in "xyz".
    const std::size_t dot = property.rfind('.');
    const std::string base = dot == std::string::npos ? property : property.substr(0, dot);
    const std::string part = dot == std::string::npos ? "" : property.substr(dot + 1);
    const std::string xyz = "xyz", rgba = "rgba";
    if (base == "localPosition" || base == "localScale" || base == "localEulerAngles") {
        c.target = base == "localPosition" ? T::LocalPosition : base == "localScale" ? T::LocalScale : T::LocalEuler;
        // A bare "localPosition" or a part such as "w" fails this test and reaches the throw
        // below; a curve drives exactly one component.
        if (part.size() == 1 && xyz.find(part[0]) != std::string::npos) {
            c.component = static_cast<int>(xyz.find(part[0]));
            return;
        }
    } else if (base == "color" && part.size() == 1 && rgba.find(part[0]) != std::string::npos) {
        c.target = T::Color;
        c.component = static_cast<int>(rgba.find(part[0]));
        return;
    }
    throw core::Error(label + ": \"" + property + "\" is not an animatable property");
}

// Returns a reference so that the caller can overwrite one component in place. An index past the
// end picks the last component, but targetFrom yields only valid ones.
float& component(core::Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
float& component(core::Color& c, int i) { return i == 0 ? c.r : (i == 1 ? c.g : (i == 2 ? c.b : c.a)); }

} // namespace

// Needs keys sorted by time, as parse leaves them; code that fills `keys` itself must sort them
// too. A curve without keys evaluates to 0, and that 0 is still written to its target.
float AnimationClip::Curve::evaluate(float time) const {
    if (keys.empty()) return 0;
    if (time <= keys.front().first) return keys.front().second;
    if (time >= keys.back().first) return keys.back().second;
    // Finds the first key later than `time`. The end checks above have already returned for times
    // at or beyond the outer keys, so there is a key on both sides and next - 1 is valid.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const std::pair<float, float>& k) { return t < k.first; });
    const auto prev = next - 1;
    const float span = next->first - prev->first;
    // With keys (0, 0) and (1.5, 40), time 0.75 gives f 0.5 and the value 20.
    const float f = span > 0 ? (time - prev->first) / span : 1;
    return prev->second + (next->second - prev->second) * f;
}

std::shared_ptr<AnimationClip> AnimationClip::parse(const std::string& json, const std::string& label) {
    // With exceptions turned off, malformed text gives a discarded value, which is not an object,
    // so syntax errors end in the same labelled error as a wrong document type.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object()) throw core::Error(label + ": an animation clip is a JSON object");
    auto clip = std::make_shared<AnimationClip>();
    float last = 0;
    const auto& curves = doc.value("curves", nlohmann::json::array());
    if (!curves.is_array()) throw core::Error(label + ": curves is not a list");
    for (const auto& jc : curves) {
        if (!jc.is_object() || !jc.contains("property") || !jc["property"].is_string())
            throw core::Error(label + ": a curve needs a property name");
        Curve c;
        c.path = jc.value("path", std::string());
        targetFrom(jc["property"].get<std::string>(), c, label);
        const auto& keys = jc.value("keys", nlohmann::json::array());
        for (const auto& k : keys) {
            if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
                throw core::Error(label + ": a key is a [time, value] pair");
            c.keys.emplace_back(k[0].get<float>(), k[1].get<float>());
        }
        // Keys may be written in any order. The stable sort keeps keys of equal time as written,
        // which makes a jump possible: with (1, 0) then (1, 5), the curve nears 0 before time 1
        // and has 5 from time 1 on.
        std::stable_sort(c.keys.begin(), c.keys.end(), [](auto& a, auto& b) { return a.first < b.first; });
        if (!c.keys.empty()) last = std::max(last, c.keys.back().first);
        clip->curves.push_back(std::move(c));
    }
    // An explicit length wins even when it is shorter than the keys, and a negative one becomes 0.
    // Otherwise the latest key over all curves decides.
    clip->length = doc.contains("length") && doc["length"].is_number() ? std::max(0.0f, doc["length"].get<float>()) : last;
    if (doc.contains("wrapMode")) clip->wrapMode = wrapFrom(doc["wrapMode"], label);
    return clip;
}

// Each case reads the whole value, replaces one component and writes it back, so components
// without a curve keep what they had. Curves run in order, and the later of two on the same
// component wins.
void AnimationClip::SampleAnimation(SceneObject& root, float time) const {
    for (const Curve& c : curves) {
        Transform* t = c.path.empty() ? root.transform() : root.transform()->Find(c.path);
        if (!t) continue;
        const float v = c.evaluate(time);
        switch (c.target) {
        case Target::LocalPosition: {
            core::Vector3 p = t->localPosition();
            component(p, c.component) = v;
            t->setLocalPosition(p);
            break;
        }
        case Target::LocalScale: {
            core::Vector3 s = t->localScale();
            component(s, c.component) = v;
            t->setLocalScale(s);
            break;
        }
        case Target::LocalEuler: {
            core::Vector3 e = t->localEulerAngles();
            component(e, c.component) = v;
            t->setLocalEulerAngles(e);
            break;
        }
        case Target::Color:
            // A Graphic takes precedence over a SpriteRenderer on the same object; with neither,
            // the curve has no effect.
            if (auto* g = t->sceneObject().GetComponent<Graphic>()) {
                core::Color col = g->color();
                component(col, c.component) = v;
                g->setColor(col);
            } else if (auto* s = t->sceneObject().GetComponent<SpriteRenderer>()) {
                component(s->color, c.component) = v;
            }
            break;
        case Target::Active: t->sceneObject().SetActive(v >= 0.5f); break;
        }
    }
}

float AnimationClip::wrapTime(float time, float length, WrapMode mode, bool& finished) {
    finished = false;
    // Handled first because fmod by a zero length would give NaN. A Once clip without length
    // finishes immediately, while the other modes stay at 0 and go on playing.
    if (length <= 0) {
        finished = mode == WrapMode::Once || mode == WrapMode::Default;
        return 0;
    }
    switch (mode) {
    // With length 1.5, time 4 falls at 1. A time of exactly 1.5 is already back at 0, and negative
    // times hold at the start.
    case WrapMode::Loop: return std::fmod(std::max(0.0f, time), length);
    case WrapMode::PingPong: {
        // One round trip lasts twice the length: with length 1.5, time 2 is past the turn and maps
        // to 3 - 2 = 1.
        const float t = std::fmod(std::max(0.0f, time), 2 * length);
        return t <= length ? t : 2 * length - t;
    }
    case WrapMode::ClampForever: return std::clamp(time, 0.0f, length);
    default:
        // Once and Default come here. The returned time is clamped to the end, so the caller can
        // still apply the exact last pose when `finished` turns true.
        finished = time >= length;
        return std::clamp(time, 0.0f, length);
    }
}

namespace {

// The constant exists so that its initialiser registers the loader at start-up. A clip that fails
// to parse is logged as a warning and yields null, so one bad file raises no exception in whoever
// loads it.
const bool loader = [] {
    AssetTypes::add(".anim", [](const std::string& fullName, std::string bytes, const Bundle*) -> std::shared_ptr<Asset> {
        try {
            auto clip = AnimationClip::parse(bytes, fullName);
            // The asset is named after the file without folder and last extension: "ui/Open.anim"
            // becomes "Open".
            const auto slash = fullName.find_last_of('/');
            std::string name = fullName.substr(slash == std::string::npos ? 0 : slash + 1);
            if (const auto dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
            clip->setName(name);
            return clip;
        } catch (const std::exception& e) {
            core::Log::warning(e.what());
            return nullptr;
        }
    });
    return true;
}();

const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<AnimationClip>(r, "AnimationClip", "Engine")
        .base<Asset>()
        .onFirstUse()
        .property("length", +[](AnimationClip& c) { return c.length; })
        .property("wrapMode", +[](AnimationClip& c) { return static_cast<int>(c.wrapMode); },
                  +[](AnimationClip& c, int m) {
                      bool ok = m == 0 || m == 1 || m == 2 || m == 4 || m == 8;
                      // Throws before the assignment, so a refused number leaves the clip's mode
                      // unchanged.
                      if (!ok) throw core::Error("AnimationClip.wrapMode: " + std::to_string(m) + " is no WrapMode value");
                      c.wrapMode = static_cast<WrapMode>(m);
                  })
        .method("SampleAnimation", +[](AnimationClip& c, SceneObject& root, float time) { c.SampleAnimation(root, time); });
});

} // namespace

} // namespace hearth::engine
