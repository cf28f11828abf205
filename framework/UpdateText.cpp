// UpdateText's start and its registration.
#include "framework/UpdateText.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiTextField.h"

// Looks up the text field on its own object once, at start, and clears its controlIsEnabled; an
// object without one is left alone.
void UpdateText::Start() {
    if (Engine::GuiTextField* field = GetComponent<Engine::GuiTextField>()) field->controlIsEnabled = false;
}

const Engine::TypeInfo& UpdateText::Type() {
    static const auto info = Engine::TypeInfo::Define<UpdateText, Engine::Behaviour>("UpdateText");
    return info;
}
