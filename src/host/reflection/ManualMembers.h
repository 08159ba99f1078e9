#pragma once
// The hand-written members that boot adds to the script side of every transform (showing and hiding, texts,
// images, sizes, positions, scale) and every component (showing and hiding, pointer-event fields, the
// script callback, material and colour). Members of a transform take an optional child path first.
namespace hearth::host {

class ManualMembers {
public:
    // Registers both classes' members on ManualWrap's state (called by ManualWrap::Register).
    static void Register();
};

} // namespace hearth::host
