// LocalizedAsset: shows the current language's version of a picture. Its target's picture is swapped for the asset
// of the same name under "Languages/Assets/" + code + "/" when the component wakes and after every language load. A
// sprite's or a mesh renderer's picture is its material, swapped whole; a material's picture is its main texture.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {
class TypeInfo;
}

class LocalizedAsset : public Engine::Behaviour {
public:
    // The sprite (GuiSprite), mesh renderer (MeshRenderer) or material (Material) whose picture is localised; set in
    // the scene.
    Engine::Ref<Engine::Object> localizeTarget;

    // Swaps the target's picture for the current language's one of the same name, when there is one. The target's
    // exact kind decides (a kind derived from those three is not localised, and is logged). A material is shared by
    // everything drawn with it and outlives scenes, so the texture it was first localised with is kept apart for
    // the run: a language without its own version of the picture shows that first one again.
    void LocalizeAsset();

    // Forgets the kept first textures, for a store read again from other resources.
    static void ForgetFirstTextures();

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
};
