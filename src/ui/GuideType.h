#pragma once
// The two shapes of the tutorial guide's hole (scripts' GuideType.Rect and GuideType.Circle).
namespace hearth::ui {

enum class GuideType { Rect = 0, Circle = 1 };

} // namespace hearth::ui
