// GuiButton: a GUI toolkit button as a scene object with a collider that pointer rays hit and a renderer that shows it.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {

class Collider;
class Renderer;
class TypeInfo;

class GuiButton : public Behaviour {
public:
    // The first collider and renderer on the button's own object; null when it has none.
    Collider* collider() const;
    Renderer* renderer() const;

    static const TypeInfo& Type();
};

}  // namespace Engine
