// The GUI toolkit button's look-ups of its collider and renderer, and its registration.
#include "engine/gui/GuiButton.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "engine/rendering/Renderer.h"

namespace Engine {

Collider* GuiButton::collider() const {
    return sceneObject()->GetComponent<Collider>();
}

Renderer* GuiButton::renderer() const {
    return sceneObject()->GetComponent<Renderer>();
}

const TypeInfo& GuiButton::Type() {
    static const auto info = TypeInfo::Define<GuiButton, Behaviour>("GuiButton");
    return info;
}

}  // namespace Engine
