// GuiButton: a GUI toolkit button as a scene object with a collider that pointer rays hit and a renderer that shows it;
// a tap invokes the method named in the scene and its pointer listeners (see GuiControl).
#pragma once

#include "engine/gui/GuiControl.h"

namespace Engine {

class Renderer;
class TypeInfo;

class GuiButton : public GuiControl {
public:
    // The first renderer on the button's own object; null when it has none.
    Renderer* renderer() const;

    static const TypeInfo& Type();
};

}  // namespace Engine
