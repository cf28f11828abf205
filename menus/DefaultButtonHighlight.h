// DefaultButtonHighlight: lights an item's button while it is held: the material of the renderer on its object
// turns white on a press and back to grey on the release.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class DefaultButtonHighlight : public Engine::Behaviour {
public:
    void OnButtonPressed();
    void RenderButtonPressed() { OnButtonPressed(); }
    void OnButtonReleased();
    void RenderButtonReleased() { OnButtonReleased(); }

    static const Engine::TypeInfo& Type();
};
