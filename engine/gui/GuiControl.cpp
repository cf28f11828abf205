// The control's input path: its own reaction, the method named in the scene, its pointer listeners.
#include "engine/gui/GuiControl.h"

#include "engine/core/EnumInfo.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"

namespace Engine {

// Carries a pointer event through a control and describes the control and its event kinds to the
// type registry. OnInput is the one way in, and Tap only makes up an event for it. The scene's
// method is looked up by name at each matching event, so a wrong name shows up as a logged error
// at that moment and not at loading.
const char* PointerEventKindName(PointerEventKind kind) {
    switch (kind) {
        case PointerEventKind::NoChange:
            return "NoChange";
        case PointerEventKind::Press:
            return "Press";
        case PointerEventKind::Release:
            return "Release";
        case PointerEventKind::Tap:
            return "Tap";
        case PointerEventKind::Move:
            return "Move";
        case PointerEventKind::MoveOff:
            return "MoveOff";
        case PointerEventKind::ReleaseOff:
            return "ReleaseOff";
        case PointerEventKind::Drag:
            return "Drag";
    }
    return "NoChange";
}

EnumInfo DescribeEnum(PointerEventKind) {
    auto e = EnumInfo::Define<PointerEventKind>("PointerEventKind");
    // The loop relies on the kinds being numbered from 0 without gaps and on Drag being the last;
    // a kind added after it would need a new bound here and a case in PointerEventKindName.
    for (int k = 0; k <= static_cast<int>(PointerEventKind::Drag); ++k)
        e.Value(PointerEventKindName(static_cast<PointerEventKind>(k)), static_cast<PointerEventKind>(k));
    return e;
}

void GuiControl::SetInputDelegate(InputDelegate listener) {
    // Replaces the whole list, so listeners added through AddInputDelegate go too.
    _inputDelegates.RemoveAllListeners();
    _inputDelegates.AddListener(std::move(listener));
}

void GuiControl::OnInput(const PointerEvent& event) {
    if (!controlIsEnabled || isDestroyed() || !isActiveAndEnabled()) return;
    // A copy, because the caller's event is const. The target is filled in only when empty, so one
    // chosen by the sender is kept.
    PointerEvent aimed = event;
    if (!aimed.target) aimed.target = this;
    HandleInput(aimed);
    if (aimed.kind == whenToInvoke) InvokeMethod();
    _inputDelegates.Invoke(aimed);
}

void GuiControl::Tap() {
    PointerEvent event;
    event.kind = PointerEventKind::Tap;
    event.target = this;
    OnInput(event);
}

void GuiControl::InvokeMethod() {
    Behaviour* target = scriptWithMethodToInvoke.get();
    // No target or no method name means that nothing is set up to be invoked, which is not an
    // error.
    if (!target || methodToInvoke.empty()) return;
    const TypeInfo* type = TypeInfo::Of(*target);
    const MessageInfo* method = type ? type->FindMessage(methodToInvoke) : nullptr;
    // Only methods without a parameter qualify, as there is no value to pass from here. A target
    // type that isn't registered ends in the same error.
    if (!method || method->hasParameter) {
        Debug::LogError(sceneObject()->name() + ": " + (type ? type->name() : std::string("its target")) +
                        " has no method " + methodToInvoke + " without parameters to invoke");
        return;
    }
    // The argument is empty because the check above lets through only methods that take none.
    method->invoke(target, Argument{});
}

Collider* GuiControl::collider() const {
    return sceneObject()->GetComponent<Collider>();
}

const TypeInfo& GuiControl::Type() {
    static const auto info = TypeInfo::Define<GuiControl, Behaviour>("GuiControl")
                                 .Enum<PointerEventKind>()
                                 .Field("scriptWithMethodToInvoke", &GuiControl::scriptWithMethodToInvoke)
                                 .Field("methodToInvoke", &GuiControl::methodToInvoke)
                                 .Field("whenToInvoke", &GuiControl::whenToInvoke)
                                 .Field("controlIsEnabled", &GuiControl::controlIsEnabled);
    return info;
}

}  // namespace Engine
