// The scene-wide swap to the animated copy and its single reference.
#include "rendering/UVAnimationEffect.h"

#include "engine/core/EnumInfo.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"

// Swaps one material for its animated copy on the scene's renderers, at start and again after each
// scene load. The copy comes from UVAnimationManager, which moves its offsets; this component only
// places it and holds one reference, given back in OnDestroy.
void UVAnimationEffect::Start() { ReplaceSceneMaterials(); }

void UVAnimationEffect::OnSceneLoaded(Engine::Scene) { ReplaceSceneMaterials(); }

void UVAnimationEffect::ReplaceSceneMaterials() {
    Engine::Material* target = _targetMaterial.get();
    if (!target) return;
    // A later scene load reuses the reference already held: one per component, released once when it goes.
    if (!_replacementMaterial) {
        UVAnimationManager* manager = UVAnimationManager::instance();
        if (!manager) return;
        // Components with the same target get the same copy, and the settings of the first one to
        // ask stay in force.
        _replacementMaterial = manager->Add(target, _animationType, _frameOffset, _frameDuration);
    }
    Engine::Material* copy = _replacementMaterial.get();
    if (!copy) return;
    // Slots are matched by pointer, so another material with equal contents is left alone. A slot
    // that already holds the copy no longer matches, which makes a repeated run harmless to it.
    for (Engine::Renderer* renderer : Engine::FindObjectsOfType<Engine::Renderer>())
        for (auto& slot : renderer->sharedMaterials)
            if (slot.get() == target) slot = copy;
}

void UVAnimationEffect::OnDestroy() {
    Engine::Material* copy = _replacementMaterial.get();
    // The manager may go before this component does, so its presence is checked before instance()
    // is called for the release.
    if (!copy || !UVAnimationManager::hasInstance()) return;
    UVAnimationManager::instance()->Remove(copy);
    // Clearing the reference keeps a second call from releasing it twice.
    _replacementMaterial = nullptr;
}

const Engine::TypeInfo& UVAnimationEffect::Type() {
    static const auto info = Engine::TypeInfo::Define<UVAnimationEffect, Engine::Behaviour>("UVAnimationEffect")
                                 .Enum(Engine::EnumInfo::Define<UVAnimationManager::AnimationType>("AnimationType")
                                           .Value("RandomHorizontal", UVAnimationManager::AnimationType::RandomHorizontal)
                                           .Value("Frame", UVAnimationManager::AnimationType::Frame)
                                           .Value("Scroll", UVAnimationManager::AnimationType::Scroll))
                                 .Field("_targetMaterial", &UVAnimationEffect::_targetMaterial)
                                 .Field("_animationType", &UVAnimationEffect::_animationType)
                                 .Field("_frameDuration", &UVAnimationEffect::_frameDuration)
                                 .Field("_frameOffset", &UVAnimationEffect::_frameOffset);
    return info;
}
