#pragma once
// A scroll view: dragging moves `content` (a child of `viewport`, or of the scroll rect itself) inside the
// viewport, horizontally and/or vertically. Past the edges the content is held back (Clamped), pulled back
// with a spring of `elasticity` seconds (Elastic), or left (Unrestricted); released, it glides on with
// `inertia`, slowing by `decelerationRate` per second. The position as seen from the content's bounds is
// `normalizedPosition` (0, 0 at the bottom left, 1, 1 at the top right); after a frame in which it
// changed, `onValueChanged` fires with it (a Vector2).
#include <memory>

#include "core/Math.h"
#include "core/Object.h"
#include "engine/event/PointerEventHandlers.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UIEvent.h"

namespace hearth::engine {

class RectTransform;
class Scrollbar;

class ScrollRect : public UIBehaviour,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    RectTransform* content() const;
    void setContent(RectTransform* r);
    RectTransform* viewport() const;
    void setViewport(RectTransform* r);
    // Bars that show the position (their size is the visible part) and scroll the view when moved.
    Scrollbar* horizontalScrollbar() const;
    void setHorizontalScrollbar(Scrollbar* s) { link(0, s); }
    Scrollbar* verticalScrollbar() const;
    void setVerticalScrollbar(Scrollbar* s) { link(1, s); }
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1;
    core::Vector2 velocity;

    core::Vector2 normalizedPosition() const;
    void setNormalizedPosition(core::Vector2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void setHorizontalNormalizedPosition(float v) { setNormalized(0, v); }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void setVerticalNormalizedPosition(float v) { setNormalized(1, v); }
    void StopMovement() { velocity = {}; }
    bool dragging() const { return dragging_; }
    const std::shared_ptr<UIEvent>& onValueChanged() const { return onValueChanged_; }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

    // One step of the glide and the spring, and the change event; LateUpdate runs it every frame.
    void step(float unscaledDt);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    RectTransform* viewRect() const;
    // The content's and the viewport's bounds in the viewport's space (content padded to the view's size
    // where it is smaller, around its pivot).
    void bounds(core::Rect& content, core::Rect& view) const;
    // How far the content must move (after moving it by `delta`) to be back inside the view.
    core::Vector2 offsetFor(core::Vector2 delta) const;
    void moveContentTo(core::Vector2 anchored);
    void setNormalized(int axis, float v);
    void link(int axis, Scrollbar* bar);
    void updateBars();

    core::ObjectRef content_, viewport_;
    core::ObjectRef bars_[2];
    core::CallableRef barListeners_[2];
    bool updatingBars_ = false;
    bool dragging_ = false;
    core::Vector2 pointerStart_, contentStart_;
    core::Vector2 prevPosition_;
    core::Rect prevContent_, prevView_;
    bool havePrev_ = false;
    std::shared_ptr<UIEvent> onValueChanged_ = std::make_shared<UIEvent>();
};

} // namespace hearth::engine
