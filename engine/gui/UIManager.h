// UIManager: the toolkit's pointer input. Each frame it reads the engine's mouse and touches, casts each pointer's
// ray through its UI cameras in order (each with its layer mask and ray depth), and reports press, drag, move off,
// release, tap and release off to the control the pointer came down on. It also holds the input focus (the text
// field that takes typed text) and says whether the toolkit's animator exists.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/gui/PointerEvent.h"
#include "engine/math/Math.h"

namespace Engine {

class Camera;
class GuiControl;
class TypeInfo;

struct UICamera {
    Ref<Camera> camera;
    std::uint32_t mask = 0xFFFFFFFFu;
    float rayDepth = Infinity;  // how far the ray reaches; Infinity for no limit
};

class UIManager : public Behaviour {
public:
    using PointerListener = Delegate<void(const PointerEvent&)>;

    // A pointer that moves farther than this (pixels) from where it came down no longer taps.
    float dragThreshold = 8;

    // The live manager (the oldest awake one), null when there is none.
    static UIManager* instance();
    static bool Exists() { return instance() != nullptr; }
    // The toolkit's animator lives with the manager: true while one is awake and not destroyed.
    static bool AnimatorExists();

    // Adds a camera at `index` (the end when out of range); a camera may be listed more than once.
    void AddUICamera(Camera* camera, std::uint32_t mask, float rayDepth, int index = -1);
    // Removes the first entry of that camera; false when none.
    bool RemoveUICamera(const Camera* camera);
    const std::vector<UICamera>& uiCameras() const { return _uiCameras; }

    // The control that takes typed text, null for none. Setting another takes it from the last one.
    GuiControl* FocusObject() const { return _focus.get(); }
    void FocusObject(GuiControl* control);

    // Every pointer event the manager makes, hit or not, and those whose ray met no control.
    void AddMouseTouchPtrListener(PointerListener listener) { _pointerListeners.AddListener(std::move(listener)); }
    void RemoveMouseTouchPtrListener(const PointerListener& listener) { _pointerListeners.RemoveListener(listener); }
    void AddNonUIHitDelegate(PointerListener listener) { _nonHitListeners.AddListener(std::move(listener)); }
    void RemoveNonUIHitDelegate(const PointerListener& listener) { _nonHitListeners.RemoveListener(listener); }

    // What a ray through the screen point meets first, over the UI cameras in order.
    PointerEvent Raycast(Vector2 screenPosition) const;

    static const TypeInfo& Type();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Pointer {
        bool down = false;
        bool moved = false;  // past the drag threshold since it came down
        Vector2 pressPosition{0, 0};
        Vector2 lastPosition{0, 0};
        Ref<GuiControl> pressed;  // the control it came down on
        Ref<GuiControl> over;     // the control it was last over while up (for moves)
    };
    void Track(int pointerId, bool isTouch, Vector2 position, bool down, bool up);
    void Send(GuiControl* control, PointerEvent event);

    std::vector<UICamera> _uiCameras;
    Ref<GuiControl> _focus;
    std::map<int, Pointer> _pointers;
    Event<const PointerEvent&> _pointerListeners;
    Event<const PointerEvent&> _nonHitListeners;
};

}  // namespace Engine
