// GuiControl: the base of the toolkit's controls (buttons, sliders, text fields): it takes pointer events from the UI
// manager or a made-up one through OnInput, hands each to its pointer listeners, and on the chosen kind (a tap unless
// set) invokes the method named in the scene on its target component through the registration table.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/gui/PointerEvent.h"

namespace Engine {

class Collider;
class EnumInfo;
class TypeInfo;

EnumInfo DescribeEnum(PointerEventKind);

class GuiControl : public Behaviour {
public:
    using InputDelegate = Delegate<void(const PointerEvent&)>;

    // The component whose registered message `methodToInvoke` runs, and when.
    Ref<Behaviour> scriptWithMethodToInvoke;
    std::string methodToInvoke;
    PointerEventKind whenToInvoke = PointerEventKind::Tap;
    // A control that is off takes no input.
    bool controlIsEnabled = true;

    void AddInputDelegate(InputDelegate listener) { _inputDelegates.AddListener(std::move(listener)); }
    void RemoveInputDelegate(const InputDelegate& listener) { _inputDelegates.RemoveListener(listener); }
    void SetInputDelegate(InputDelegate listener);

    // Handles a pointer event as if it came from the pointer: first the control's own reaction, then the named
    // method when the kind matches, then the listeners. An event for a control that is off or not active and
    // enabled is dropped.
    void OnInput(const PointerEvent& event);
    // A tap aimed at this control with its other fields empty, as an indirect press makes.
    void Tap();

    // The first collider on the control's own object; null when it has none (a made-up event still works).
    Collider* collider() const;

    static const TypeInfo& Type();

protected:
    // The control's own reaction (a slider's value, a field's focus), before the method and the listeners.
    virtual void HandleInput(const PointerEvent&) {}

private:
    void InvokeMethod();
    Event<const PointerEvent&> _inputDelegates;
};

}  // namespace Engine
