/*
 * Parses a JSON text into a SkeletonData, refusing what the runtime can't play instead of skipping
 * it. read() parses the text and hands the root object to a Reader, whose passes fill one shared
 * SkeletonData. Their order matters, because each pass resolves names against what earlier ones
 * stored: slots look up bones, skins look up slots, and animations look up bones, slots and
 * events. Failures the Reader finds go through fail(), and JSON library exceptions are turned into
 * the same core::Error, so callers have one error type for bad content.
 */
#include "engine/skeleton/SkeletonJson.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/Error.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonData.h"

namespace hearth::engine {

namespace {

using nlohmann::json;

// Holds what the passes share, the file name for messages and the atlas for regions. The result is
// passed in by reference, so a pass that throws leaves a half-filled object that read() never
// returns.
class Reader {
public:
    Reader(std::string fileName, std::shared_ptr<Atlas> atlas) : file_(std::move(fileName)), atlas_(std::move(atlas)) {}

    // Never returns, so callers can use the value they have just checked without an else branch.
    [[noreturn]] void fail(const std::string& what) const { throw core::Error("skeleton " + file_ + ": " + what); }

    // A missing key and a value of the wrong type both give the fallback: "x": "12" reads as the
    // default, not as 12 and not as an error. text() works the same way for strings.
    static float num(const json& o, const char* key, float fallback) {
        const auto it = o.find(key);
        return it != o.end() && it->is_number() ? it->get<float>() : fallback;
    }
    static std::string text(const json& o, const char* key, const std::string& fallback = {}) {
        const auto it = o.find(key);
        return it != o.end() && it->is_string() ? it->get<std::string>() : fallback;
    }

    // Unlike num(), a present value that isn't a string is an error; only a missing key gives the
    // default Color. "ff8000ff" becomes 255/255, 128/255, 0 and 1, about (1, 0.5, 0, 1).
    core::Color color(const json& o, const char* key) const {
        const auto it = o.find(key);
        if (it == o.end()) return {};
        if (!it->is_string()) fail(std::string("\"") + key + "\" must be a colour like \"ff8000ff\"");
        const std::string hex = it->get<std::string>();
        // Checking every digit first keeps std::stoi from throwing or from quietly accepting a
        // sign or a partly valid pair.
        if ((hex.size() != 8 && hex.size() != 6) || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            fail("\"" + hex + "\" is not a colour (RRGGBBAA in hex)");
        auto part = [&](std::size_t i) { return static_cast<float>(std::stoi(hex.substr(i * 2, 2), nullptr, 16)) / 255; };
        // Six digits carry no alpha, so the colour is opaque.
        return {part(0), part(1), part(2), hex.size() == 8 ? part(3) : 1.0f};
    }

    // Reads the easing from a key to the next one. A key without "curve", or with "linear", keeps
    // the kind a new TimelineCurve starts with.
    TimelineCurve curve(const json& key) const {
        TimelineCurve c;
        const auto it = key.find("curve");
        if (it == key.end()) return c;
        if (it->is_string()) {
            if (*it == "stepped") c.kind = TimelineCurve::Kind::Stepped;
            else if (*it != "linear") fail("unknown curve \"" + it->get<std::string>() + "\"");
        } else if (it->is_number()) { // 3.8: curve, c2, c3, c4
            // The number itself is the first control x, and the other three may be left out:
            // "curve": 0.25 alone gives the control points (0.25, 0) and (1, 1).
            c.kind = TimelineCurve::Kind::Bezier;
            c.cx1 = it->get<float>();
            c.cy1 = num(key, "c2", 0);
            c.cx2 = num(key, "c3", 1);
            c.cy2 = num(key, "c4", 1);
        } else if (it->is_array() && it->size() == 4) { // 3.7: [cx1, cy1, cx2, cy2]
            c.kind = TimelineCurve::Kind::Bezier;
            c.cx1 = (*it)[0].get<float>();
            c.cy1 = (*it)[1].get<float>();
            c.cx2 = (*it)[2].get<float>();
            c.cy2 = (*it)[3].get<float>();
        } else {
            fail("a curve must be \"stepped\", a number or four numbers");
        }
        // TimelineCurve::apply() searches for the point at a given x and relies on x rising
        // steadily, which holds only for control x within 0 to 1. The y values stay as given, so a
        // curve may overshoot: (1.2, 1.3) becomes (1, 1.3).
        if (c.kind == TimelineCurve::Kind::Bezier) {
            c.cx1 = std::clamp(c.cx1, 0.0f, 1.0f);
            c.cx2 = std::clamp(c.cx2, 0.0f, 1.0f);
        }
        return c;
    }

    // Runs first, so an unsupported file is refused before anything is built from it.
    void header(const json& root, SkeletonData& d) {
        const auto sk = root.find("skeleton");
        d.version = sk != root.end() && sk->is_object() ? text(*sk, "spine") : std::string();
        // rfind(prefix, 0) can match only at position 0, so this is a "starts with" test: "3.8.75"
        // passes and "4.3.8" doesn't. An empty version passes too.
        if (!d.version.empty() && d.version.rfind("3.7", 0) != 0 && d.version.rfind("3.8", 0) != 0)
            fail("format version " + d.version + " is not read (versions 3.7 and 3.8 are)");
        // Only constraints that hold something are refused; an empty list or a null passes.
        for (const char* constraints : {"ik", "transform", "path"})
            if (auto it = root.find(constraints); it != root.end() && !it->empty())
                fail(std::string("uses ") + constraints + " constraints, which this runtime leaves out");
    }

    // Stores the bones in file order, which becomes their index. A parent has to be listed before
    // its children, because the lookup sees only the bones already stored; a bone naming itself or
    // a later one fails as missing.
    void bones(const json& root, SkeletonData& d) {
        const auto list = root.find("bones");
        if (list == root.end() || !list->is_array() || list->empty()) fail("no bones");
        for (const json& b : *list) {
            BoneData bone;
            bone.name = text(b, "name");
            if (bone.name.empty()) fail("a bone without a name");
            bone.index = static_cast<int>(d.bones.size());
            if (const std::string parent = text(b, "parent"); !parent.empty()) {
                bone.parent = findBone(d, parent, "bone \"" + bone.name + "\"");
            }
            // Refused because a bone that inherits in another way would be posed wrongly without
            // any notice.
            if (const std::string inherit = text(b, "transform", "normal"); inherit != "normal")
                fail("bone \"" + bone.name + "\" inherits \"" + inherit + "\"; only \"normal\" is read");
            // Left-out values mean "no change": 0 for offsets and angles, 1 for scales.
            bone.length = num(b, "length", 0);
            bone.x = num(b, "x", 0);
            bone.y = num(b, "y", 0);
            bone.rotation = num(b, "rotation", 0);
            bone.scaleX = num(b, "scaleX", 1);
            bone.scaleY = num(b, "scaleY", 1);
            bone.shearX = num(b, "shearX", 0);
            bone.shearY = num(b, "shearY", 0);
            d.bones.push_back(std::move(bone));
            // Indexed after each bone rather than once at the end, so that the next bone can find
            // this one as its parent.
            d.index();
        }
    }

    // Turns the negative "not found" index into an error naming both sides, so the indexes stored
    // in the data always come from a successful lookup. findSlot() does the same for slots.
    int findBone(const SkeletonData& d, const std::string& name, const std::string& who) const {
        const int i = d.findBone(name);
        if (i < 0) fail(who + " names a missing bone \"" + name + "\"");
        return i;
    }
    int findSlot(const SkeletonData& d, const std::string& name, const std::string& who) const {
        const int i = d.findSlot(name);
        if (i < 0) fail(who + " names a missing slot \"" + name + "\"");
        return i;
    }

    // A file may have no slots at all, but each slot it has must name a bone that bones() has
    // stored. The position in the list becomes the slot's index, which skins and animations refer
    // to.
    void slots(const json& root, SkeletonData& d) {
        const auto list = root.find("slots");
        if (list == root.end()) return;
        for (const json& s : *list) {
            SlotData slot;
            slot.name = text(s, "name");
            if (slot.name.empty()) fail("a slot without a name");
            slot.index = static_cast<int>(d.slots.size());
            slot.bone = findBone(d, text(s, "bone"), "slot \"" + slot.name + "\"");
            slot.color = color(s, "color");
            if (s.contains("dark")) fail("slot \"" + slot.name + "\" uses two-colour tinting, which this runtime leaves out");
            // A null or missing name leaves attachmentName as it was made, so the slot starts out
            // without a named attachment.
            if (auto a = s.find("attachment"); a != s.end() && a->is_string()) slot.attachmentName = a->get<std::string>();
            d.slots.push_back(std::move(slot));
        }
        // Once is enough here, since slots refer to bones and not to each other.
        d.index();
    }

    // Builds a region attachment and binds it to its picture in the atlas. The type is checked
    // first, so a mesh is reported as such even when there is no atlas.
    std::shared_ptr<RegionAttachment> attachment(const json& a, const std::string& name, const std::string& slot) {
        const std::string type = text(a, "type", "region");
        if (type != "region")
            fail("attachment \"" + name + "\" of slot \"" + slot + "\" is a " + type + " attachment; only regions are read (meshes and the others are left out)");
        auto r = std::make_shared<RegionAttachment>();
        r->name = name;
        // The region looked up is "path" when given, otherwise the attachment's own name.
        r->path = text(a, "path", name);
        r->x = num(a, "x", 0);
        r->y = num(a, "y", 0);
        r->rotation = num(a, "rotation", 0);
        r->scaleX = num(a, "scaleX", 1);
        r->scaleY = num(a, "scaleY", 1);
        r->width = num(a, "width", 32);
        r->height = num(a, "height", 32);
        r->color = color(a, "color");
        // The atlas is needed only from here on, so a skeleton without attachments can be read
        // with none.
        if (!atlas_) fail("attachment \"" + name + "\" needs an atlas, and none was given");
        const AtlasRegion* region = atlas_->findRegion(r->path);
        if (!region) fail("attachment \"" + name + "\" names region \"" + r->path + "\", which atlas " + atlas_->fileName() + " lacks");
        // The region stores the number of its atlas page; bind() gets both the region and that
        // page.
        r->bind(*region, atlas_->pages()[static_cast<std::size_t>(region->page)]);
        return r;
    }

    // Takes a two-level map: slot names outside, attachment names inside. The attachments are
    // stored under the slot's index, so slots() must have run.
    void skin(const std::string& name, const json& attachments, SkeletonData& d) {
        auto s = std::make_unique<Skin>(name);
        for (auto slot = attachments.begin(); slot != attachments.end(); ++slot) {
            const int slotIndex = findSlot(d, slot.key(), "skin \"" + name + "\"");
            for (auto a = slot->begin(); a != slot->end(); ++a) s->add(slotIndex, a.key(), attachment(*a, a.key(), slot.key()));
        }
        d.skins.push_back(std::move(s));
    }

    void skins(const json& root, SkeletonData& d) {
        const auto list = root.find("skins");
        if (list == root.end()) return;
        // The list form names each skin inside its entry and keeps the attachments one level
        // deeper; the map form uses the name as key and the attachments as value. Both end in
        // skin(). nlohmann::json sorts object keys, so skins from a map are stored in name order.
        if (list->is_array()) {
            for (const json& s : *list) skin(text(s, "name"), s.value("attachments", json::object()), d);
        } else if (list->is_object()) {
            for (auto s = list->begin(); s != list->end(); ++s) skin(s.key(), *s, d);
        } else {
            fail("\"skins\" must be a list or a map");
        }
        d.index();
    }

    // Stores each event's default values. Each EventData sits behind its own unique_ptr, so the
    // pointers that animation keys keep stay valid while the vector grows.
    void events(const json& root, SkeletonData& d) {
        const auto map = root.find("events");
        if (map == root.end()) return;
        for (auto e = map->begin(); e != map->end(); ++e) {
            auto ev = std::make_unique<EventData>();
            ev->name = e.key();
            ev->intValue = static_cast<int>(num(*e, "int", 0));
            ev->floatValue = num(*e, "float", 0);
            ev->stringValue = text(*e, "string");
            d.events.push_back(std::move(ev));
        }
    }

    // The sort is stable, so keys with equal times keep their file order, and events set at the
    // same moment keep theirs.
    static void byTime(auto& keys) {
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    }

    // Reads one clip's bone, slot and event keys, resolving names to indexes or event pointers.
    // The clip is added to the data only at the end, once it is complete.
    void animation(const std::string& name, const json& a, SkeletonData& d) {
        auto anim = std::make_unique<SkeletonClip>();
        anim->name = name;
        const std::string who = "animation \"" + name + "\"";
        for (const char* left : {"deform", "ffd", "drawOrder", "draworder", "ik", "transform", "path", "paths"})
            if (auto it = a.find(left); it != a.end() && !it->empty())
                fail(who + " has " + left + " timelines, which this runtime leaves out");
        // The length is the latest key time of any timeline: a last bone key at 0.5 and an event
        // at 1.2 give 1.2. A clip without keys has length 0, which SkeletonTracks::advance()
        // handles apart.
        float duration = 0;
        if (auto bones = a.find("bones"); bones != a.end()) {
            for (auto b = bones->begin(); b != bones->end(); ++b) {
                const int bone = findBone(d, b.key(), who);
                for (auto t = b->begin(); t != b->end(); ++t) {
                    BoneTimeline tl;
                    tl.bone = bone;
                    float fallback = 0;
                    // One key shape serves every kind of bone timeline. Rotation has a single
                    // value, so its "angle" goes into the first slot.
                    const char *kx = "x", *ky = "y";
                    if (t.key() == "rotate") {
                        tl.kind = BoneTimeline::Kind::Rotate;
                        kx = "angle";
                    } else if (t.key() == "translate") tl.kind = BoneTimeline::Kind::Translate;
                    else if (t.key() == "scale") {
                        tl.kind = BoneTimeline::Kind::Scale;
                        // A value left out of a scale key means unscaled: {"x": 2} reads as (2,
                        // 1), where translate would give (2, 0).
                        fallback = 1;
                    } else if (t.key() == "shear") tl.kind = BoneTimeline::Kind::Shear;
                    else fail(who + ": bone timeline \"" + t.key() + "\" of bone \"" + b.key() + "\" is not read");
                    for (const json& k : *t) {
                        BoneKey key{num(k, "time", 0), num(k, kx, fallback), num(k, ky, fallback), curve(k)};
                        duration = std::max(duration, key.time);
                        tl.keys.push_back(key);
                    }
                    byTime(tl.keys);
                    // An empty timeline is dropped, so each stored bone timeline has at least one
                    // key.
                    if (!tl.keys.empty()) anim->bones.push_back(std::move(tl));
                }
            }
        }
        if (auto slots = a.find("slots"); slots != a.end()) {
            for (auto s = slots->begin(); s != slots->end(); ++s) {
                SlotTimelines tl;
                tl.slot = findSlot(d, s.key(), who);
                for (auto t = s->begin(); t != s->end(); ++t) {
                    if (t.key() == "attachment") {
                        for (const json& k : *t) {
                            AttachmentKey key{num(k, "time", 0), std::nullopt};
                            // A null name keeps the nullopt, which sets a key that names no
                            // attachment apart from one that does.
                            if (auto n = k.find("name"); n != k.end() && n->is_string()) key.name = n->get<std::string>();
                            duration = std::max(duration, key.time);
                            tl.attachments.push_back(std::move(key));
                        }
                        byTime(tl.attachments);
                    } else if (t.key() == "color") {
                        for (const json& k : *t) {
                            ColorKey key{num(k, "time", 0), color(k, "color"), curve(k)};
                            duration = std::max(duration, key.time);
                            tl.colors.push_back(key);
                        }
                        byTime(tl.colors);
                    } else {
                        fail(who + ": slot timeline \"" + t.key() + "\" of slot \"" + s.key() + "\" is not read" +
                             (t.key() == "twoColor" ? " (two-colour tinting is left out)" : ""));
                    }
                }
                anim->slots.push_back(std::move(tl));
            }
        }
        if (auto events = a.find("events"); events != a.end()) {
            for (const json& k : *events) {
                const std::string ev = text(k, "name");
                const EventData* data = d.findEvent(ev);
                if (!data) fail(who + " fires a missing event \"" + ev + "\"");
                // A value the key leaves out comes from the event's definition: with a default of
                // 5, a key without "int" carries 5 and one with "int": 7 carries 7.
                EventKey key{num(k, "time", 0), data, static_cast<int>(num(k, "int", static_cast<float>(data->intValue))),
                             num(k, "float", data->floatValue), text(k, "string", data->stringValue)};
                duration = std::max(duration, key.time);
                anim->events.push_back(std::move(key));
            }
            byTime(anim->events);
        }
        anim->duration = duration;
        d.animations.push_back(std::move(anim));
    }

    void animations(const json& root, SkeletonData& d) {
        const auto map = root.find("animations");
        if (map == root.end()) return;
        for (auto a = map->begin(); a != map->end(); ++a) animation(a.key(), *a, d);
    }

private:
    std::string file_;
    // May be null; attachment() checks it before use.
    std::shared_ptr<Atlas> atlas_;
};

} // namespace

std::shared_ptr<SkeletonData> SkeletonJson::read(const std::string& text, const std::string& fileName,
                                                 std::shared_ptr<Atlas> atlas) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        throw core::Error("skeleton " + fileName + " is not JSON: " + e.what());
    }
    // The Reader takes its copy of the pointer here, before the atlas is moved into the data
    // below.
    Reader r(fileName, atlas);
    // Text such as [] is valid JSON but has no keys to read.
    if (!root.is_object()) r.fail("the file holds no object");
    auto d = std::make_shared<SkeletonData>();
    d->fileName = fileName;
    d->atlas = std::move(atlas);
    try {
        r.header(root, *d);
        r.bones(root, *d);
        r.slots(root, *d);
        r.events(root, *d);
        r.skins(root, *d);
        r.animations(root, *d);
    } catch (const json::exception& e) {
        r.fail(std::string("unexpected value: ") + e.what());
    }
    // animations() doesn't index what it adds, so this covers the clips before the data is handed
    // out.
    d->index();
    return d;
}

// A plain text search: the first character after white space must be a brace, and both quoted
// words must occur somewhere, at whatever depth. A match doesn't promise that read() succeeds, and
// a file without "skeleton" gives false although read() would accept it.
bool SkeletonJson::looksLikeSkeleton(const std::string& text) {
    const auto start = text.find_first_not_of(" \t\r\n");
    return start != std::string::npos && text[start] == '{' && text.find("\"bones\"") != std::string::npos &&
           text.find("\"skeleton\"") != std::string::npos;
}

} // namespace hearth::engine
