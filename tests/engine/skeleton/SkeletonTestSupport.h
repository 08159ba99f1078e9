#pragma once
// A small skeleton made for the skeleton tests, with its atlas: a root, a hip turned a quarter turn 10 units
// to the right of it, an arm 20 units along the hip and a tip 20 units along the arm. Slots "body" (on the
// hip, the red picture), "hat" (on the tip, the green one, and named like its attachment) and "hand" (on
// the arm, nothing shown in the setup pose). A skin "blue" swaps the body picture.
//
// Animations: "wave" (1 s: the arm turns 0 -> 90 degrees straight, the hip steps 10 units right at 0.5 s,
// the hat goes at 0.5 s, the body fades white -> transparent black, events "begin" at 0 and "step" at 0.5),
// "ease" (1 s: the root moves 0 -> 100 along a Bézier that is s^3 at time s, its x scale 1 -> 3 straight),
// "short" (0.5 s) and "long" (2 s), each a single key.
#include <memory>
#include <string>

#include "engine/asset/Texture2D.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonJson.h"

namespace skeletontest {

using namespace hearth;
using namespace hearth::engine;

inline const core::Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

// An 8x8 page: red at the top left 4x4 texels, green at the top right, blue at the bottom left.
inline const char* kAtlas = R"(
parts.png
size: 8,8
format: RGBA8888
filter: Nearest,Nearest
repeat: none
body
  rotate: false
  xy: 0, 0
  size: 4, 4
  orig: 4, 4
  offset: 0, 0
  index: -1
hat
  rotate: false
  xy: 4, 0
  size: 4, 4
  orig: 4, 4
  offset: 0, 0
  index: -1
body_blue
  bounds: 0, 4, 4, 4
)";

inline const char* kSkeleton = R"({
  "skeleton": {"hash": "test", "spine": "3.8.99", "width": 100, "height": 100},
  "bones": [
    {"name": "root"},
    {"name": "hip", "parent": "root", "x": 10, "rotation": 90},
    {"name": "arm", "parent": "hip", "x": 20, "length": 20},
    {"name": "tip", "parent": "arm", "x": 20}
  ],
  "slots": [
    {"name": "body", "bone": "hip", "attachment": "body"},
    {"name": "hat", "bone": "tip", "attachment": "hat"},
    {"name": "hand", "bone": "arm"}
  ],
  "skins": [
    {"name": "default", "attachments": {
      "body": {"body": {"width": 40, "height": 40, "rotation": -90}},
      "hat": {"hat": {"width": 20, "height": 20}},
      "hand": {"hand": {"path": "hat", "width": 10, "height": 10}}
    }},
    {"name": "blue", "attachments": {
      "body": {"body": {"path": "body_blue", "width": 40, "height": 40, "rotation": -90}}
    }}
  ],
  "events": {"begin": {}, "step": {"int": 7, "string": "left"}},
  "animations": {
    "wave": {
      "bones": {
        "arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]},
        "hip": {"translate": [{"time": 0, "x": 0, "curve": "stepped"}, {"time": 0.5, "x": 10}, {"time": 1, "x": 10}]}
      },
      "slots": {
        "hat": {"attachment": [{"time": 0, "name": "hat"}, {"time": 0.5, "name": null}]},
        "body": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 1, "color": "00000000"}]}
      },
      "events": [{"time": 0, "name": "begin"}, {"time": 0.5, "name": "step", "int": 9}]
    },
    "ease": {
      "bones": {
        "root": {
          "translate": [{"time": 0, "x": 0, "curve": 0.33333334, "c2": 0, "c3": 0.6666667, "c4": 0}, {"time": 1, "x": 100}],
          "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": 3, "y": 1}]
        }
      }
    },
    "short": {"bones": {"root": {"rotate": [{"time": 0.5, "angle": 0}]}}},
    "long": {"bones": {"root": {"rotate": [{"time": 2, "angle": 0}]}}}
  }
})";

inline std::shared_ptr<Texture> partsPicture() {
    auto t = std::make_shared<Texture2D>(8, 8);
    // setPixel counts rows from the bottom: atlas rows 0-3 (from the top) are rows 4-7 here.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) t->setPixel(x, y, y >= 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : core::Color{0, 0, 0, 0}));
    t->setFilterMode(Texture::FilterMode::Point);
    return t;
}

inline std::shared_ptr<Atlas> partsAtlas() {
    auto atlas = Atlas::parse(kAtlas, "parts.atlas");
    atlas->pages()[0].texture = partsPicture();
    return atlas;
}

inline std::shared_ptr<SkeletonData> readSkeleton(const std::string& json = kSkeleton) {
    return SkeletonJson::read(json, "hero.skel", partsAtlas());
}

} // namespace skeletontest
