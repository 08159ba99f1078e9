#pragma once
// Reads skeleton data from the JSON export of the common 2D skeletal animation editor, format version 3.7
// and 3.8 (the "skeleton": {"spine": "3.8.x"} header; a file without a version is read as 3.8).
//
// Read: bones (normal inheritance), slots with setup attachment and colour, skins (both the 3.8 list and
// the 3.7 map), region attachments, user events, and animations with bone rotate / translate / scale /
// shear timelines, slot attachment and colour timelines and event timelines, with linear, stepped and
// Bézier curves. Slot blend modes are ignored (everything draws with normal blending).
//
// Left out, and refused with an error that names the file and the feature: meshes and every attachment type
// other than regions (linked meshes, bounding boxes, paths, points, clipping), IK / transform / path
// constraints, deform timelines, draw-order timelines, two-colour tinting, and bone inheritance other than
// "normal". A reference to a bone, slot, event or atlas region the file or atlas lacks is an error naming
// both.
#include <memory>
#include <string>

namespace hearth::engine {

class Atlas;
class SkeletonData;

class SkeletonJson {
public:
    // Throws core::Error whose message starts with "skeleton <fileName>".
    static std::shared_ptr<SkeletonData> read(const std::string& json, const std::string& fileName,
                                              std::shared_ptr<Atlas> atlas);
    // Whether the text looks like such a file (a cheap test before parsing a .json asset as one).
    static bool looksLikeSkeleton(const std::string& text);
};

} // namespace hearth::engine
