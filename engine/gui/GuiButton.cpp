// The GUI toolkit button's renderer look-up and its registration.
#include "engine/gui/GuiButton.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Renderer.h"

namespace Engine {

Renderer* GuiButton::renderer() const {
    return sceneObject()->GetComponent<Renderer>();
}

const TypeInfo& GuiButton::Type() {
    static const auto info = TypeInfo::Define<GuiButton, GuiControl>("GuiButton");
    return info;
}

}  // namespace Engine
