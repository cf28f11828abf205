// LocalizedAsset: shows the current language's version of a picture. Its target's picture asset is swapped for the
// asset of the same name under "Languages/Assets/" + code + "/" when the component wakes and after every language
// load. The pictures here are materials: a sprite's or a mesh renderer's material is its picture.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {
class TypeInfo;
}

class LocalizedAsset : public Engine::Behaviour {
public:
    // The sprite (GuiSprite) or mesh renderer (MeshRenderer) whose material is localised; set in the scene.
    Engine::Ref<Engine::Behaviour> localizeTarget;

    // Swaps the target's material for the current language's one of the same name, when there is one. The target's
    // exact kind decides (a kind derived from those two is not localised, and is logged).
    void LocalizeAsset();

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
};
