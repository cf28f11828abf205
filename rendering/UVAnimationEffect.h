// UVAnimationEffect: puts the animated copy of one material in its place on every renderer of the scene.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "rendering/UVAnimationManager.h"

namespace Engine {
class Material;
}

class UVAnimationEffect : public Engine::Behaviour {
public:
    Engine::Ref<Engine::Material> _targetMaterial;
    UVAnimationManager::AnimationType _animationType = UVAnimationManager::AnimationType::RandomHorizontal;
    float _frameDuration = 0;  // seconds per frame
    Engine::Vector2 _frameOffset{0, 0};

    Engine::Material* replacementMaterial() const { return _replacementMaterial.get(); }

    // Holds one reference to the copy of the target material for the component's life, however many scenes load,
    // and swaps the copy in on every active renderer of the scene.
    void ReplaceSceneMaterials();

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
    void OnSceneLoaded(Engine::Scene scene) override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::Material> _replacementMaterial;
};
