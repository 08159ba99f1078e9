// Reading skeleton files and atlases: what is left out and what is missing end in errors naming the file
// and the thing, never in a crash.
#include <gtest/gtest.h>

#include <string>

#include "SkeletonTestSupport.h"
#include "core/Error.h"

using namespace skeletontest;

namespace {

// Returns the message of the core::Error that reading raises. The atlas passed in is the sound
// one, so a failure stems from the skeleton text. A read that succeeds returns a marker string
// instead, which lets a case that should fail show up as a plain mismatch. Other exception types
// are not caught here.
std::string readError(const std::string& json) {
    try {
        SkeletonJson::read(json, "bad.skel", partsAtlas());
    } catch (const core::Error& e) {
        return e.what();
    }
    return "(read without an error)";
}

// Copies kSkeleton and replaces the first occurrence of `from`. The text must be present:
// otherwise the case would read an unchanged skeleton, so the miss is reported with the text that
// was sought. Rewording or respacing kSkeleton means updating the strings passed here.
std::string with(const std::string& from, const std::string& to) {
    std::string s = kSkeleton;
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

struct BadCase {
    std::string json;
    const char* message;
};

TEST(SkeletonJsonTest, FilesUsingWhatIsLeftOutOrNamingWhatIsMissingFailWithTheReason) {
    // Each edited case breaks the valid skeleton in one spot, so the message can be tied to that
    // edit. The "glove" case changes the attachment's path and not its name, which shows that the
    // path picks the atlas region.
    const BadCase cases[] = {
        {"{\"bones\": [", "skeleton bad.skel is not JSON"},
        {with("\"parent\": \"hip\"", "\"parent\": \"leg\""), "skeleton bad.skel: bone \"arm\" names a missing bone \"leg\""},
        {with("\"bone\": \"tip\"", "\"bone\": \"toe\""), "skeleton bad.skel: slot \"hat\" names a missing bone \"toe\""},
        {with("\"hand\": {\"hand\"", "\"foot\": {\"hand\""), "skeleton bad.skel: skin \"default\" names a missing slot \"foot\""},
        {with("\"path\": \"hat\"", "\"path\": \"glove\""),
         "skeleton bad.skel: attachment \"hand\" names region \"glove\", which atlas parts.atlas lacks"},
        {with("\"hat\": {\"width\": 20", "\"hat\": {\"type\": \"mesh\", \"width\": 20"),
         "skeleton bad.skel: attachment \"hat\" of slot \"hat\" is a mesh attachment; only regions are read"},
        {with("\"animations\": {", "\"ik\": [{\"name\": \"reach\"}], \"animations\": {"),
         "skeleton bad.skel: uses ik constraints, which this runtime leaves out"},
        {with("\"short\": {", "\"short\": {\"deform\": {\"default\": {}}, "),
         "skeleton bad.skel: animation \"short\" has deform timelines, which this runtime leaves out"},
        {with("\"3.8.99\"", "\"4.1.20\""), "skeleton bad.skel: format version 4.1.20 is not read (versions 3.7 and 3.8 are)"},
        {with("\"name\": \"step\", \"int\": 9", "\"name\": \"stomp\""), "skeleton bad.skel: animation \"wave\" fires a missing event \"stomp\""},
        {with("\"hip\": {\"translate\"", "\"hop\": {\"translate\""), "skeleton bad.skel: animation \"wave\" names a missing bone \"hop\""},
        {with("\"hat\": {\"attachment\"", "\"cap\": {\"attachment\""), "skeleton bad.skel: animation \"wave\" names a missing slot \"cap\""},
    };
    for (const BadCase& c : cases) {
        const std::string got = readError(c.json);
        // rfind with position 0 matches at the start alone, so `message` is a prefix and further
        // detail may follow it, as after "is not JSON".
        EXPECT_EQ(got.rfind(c.message, 0), 0u) << "got: " << got;
    }
    // The control: unedited, the skeleton reads, so the errors above come from the edits.
    EXPECT_EQ(readError(kSkeleton), "(read without an error)");
}

TEST(SkeletonJsonTest, ReadsTheOlderSkinMapAndCurveList) {
    // Here the skins are an object keyed by skin name and the curve is one four-number list, where
    // kSkeleton has an array of skins and separate curve, c2, c3 and c4 keys.
    auto data = SkeletonJson::read(R"({"skeleton": {"spine": "3.7.94"}, "bones": [{"name": "root"}],
      "slots": [{"name": "s", "bone": "root", "attachment": "hat", "color": "ff000080"}],
      "skins": {"default": {"s": {"hat": {"width": 8, "height": 8}}}},
      "animations": {"a": {"bones": {"root": {"translate": [{"time": 0, "curve": [0.33333334, 0, 0.6666667, 0]}, {"time": 2, "x": 8}]}}}}})",
                                   "old.json", partsAtlas());
    ASSERT_NE(data->defaultSkin(), nullptr);
    EXPECT_NE(data->defaultSkin()->find(0, "hat"), nullptr);
    // The last two hex digits are alpha: 80 is 128 of 255.
    EXPECT_NEAR(data->slots[0].color.a, 128 / 255.0f, 1e-6);
    const SkeletonClip* a = data->findAnimation("a");
    ASSERT_NE(a, nullptr);
    // The duration comes from the last key, at 2 s.
    EXPECT_FLOAT_EQ(a->duration, 2);
    EXPECT_EQ(a->bones[0].keys[0].curve.kind, TimelineCurve::Kind::Bezier);
    // With control points at x 1/3 and 2/3 and both y at 0, the curve is s^3, so 0.5 gives 0.125.
    EXPECT_NEAR(a->bones[0].keys[0].curve.apply(0.5f), 0.125f, 1e-4);
}

TEST(SkeletonJsonTest, AtlasRegionsFromBothKeySetsAndBadAtlasLines) {
    auto atlas = partsAtlas();
    const AtlasRegion* hat = atlas->findRegion("hat");
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(hat->x, 4);
    EXPECT_EQ(hat->width, 4);
    // This region is given by a single bounds line, "0, 4, 4, 4" for x, y, width and height, where
    // "hat" uses separate xy and size lines.
    const AtlasRegion* blue = atlas->findRegion("body_blue");
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->y, 4);
    EXPECT_EQ(blue->origWidth, 4) << "no orig: the packed size";
    EXPECT_EQ(atlas->findRegion("glove"), nullptr);
    try {
        Atlas::parse("page.png\nsize: 8,8\nr\n  xy: 1, nope\n", "broken.atlas");
        FAIL() << "a broken number must fail";
    } catch (const core::Error& e) {
        // Lines count from 1: page name, size, region name, then the bad xy line as 4. The message
        // quotes the whole value, not just the word that is no number.
        EXPECT_STREQ(e.what(), "atlas broken.atlas line 4: \"1, nope\" is not a list of numbers");
    }
}

} // namespace
