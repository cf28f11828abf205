// UVAnimationManager: shared copies of materials whose texture coordinates move every frame (electric jitter,
// stepped frames, a steady scroll), counted by references and dropped when the last user lets go.
#pragma once

#include <map>
#include <memory>
#include <random>
#include <string>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/rendering/Material.h"
#include "framework/AutoSingletonBehaviour.h"

namespace Engine {
class Material;
}

class UVAnimationManager : public AutoSingletonBehaviour<UVAnimationManager> {
public:
    enum class AnimationType { RandomHorizontal, Frame, Scroll };
    static std::string TypeName(AnimationType type);

    class AnimatedMaterial {
    public:
        AnimatedMaterial(Engine::Material* source, AnimationType type, Engine::Vector2 offset, float duration,
                         std::minstd_rand* stream);

        Engine::Ref<Engine::Material> sourceMaterial;
        Engine::Material* material() const { return _copy.get(); }
        int refCount = 0;
        AnimationType animationType;
        Engine::Vector2 frameOffset{0, 0};  // per frame (Frame) or per second (Scroll)
        float frameDuration = 0;            // seconds per frame (Frame)

        const Engine::Vector2& currentOffset() const { return _currentOffset; }
        // Advances the offset by one frame of game time.
        void Update();
        // The copy's "_MainTex" offset, and "_Illum"'s where the copy has it.
        void SetOffset(float x, float y);

    private:
        std::unique_ptr<Engine::Material> _copy;
        Engine::Vector2 _currentOffset{0, 0};  // kept in [0, 1)
        float _currentFrameTime = 0;           // seconds left in the current frame
        std::minstd_rand* _stream;
    };

    // One reference to the material's animated copy, made with these settings when it has none; the copy.
    Engine::Material* Add(Engine::Material* material, AnimationType type, Engine::Vector2 frameOffset,
                          float frameDuration);
    Engine::Material* Add(Engine::Material* material, AnimationType type);
    // Releases one reference to the copy; the source material to put back (the given one when it is no copy).
    Engine::Material* Remove(Engine::Material* animatedCopy);
    // The record of a source material or of a copy; null for neither.
    AnimatedMaterial* GetAnimatedMaterial(const Engine::Material* material);

    std::size_t count() const { return _animatedMaterials.size(); }

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Update() override;

private:
    AnimatedMaterial& Record(Engine::Material* material, AnimationType type, Engine::Vector2 offset, float duration);

    std::map<const Engine::Material*, std::unique_ptr<AnimatedMaterial>> _animatedMaterials;
    // Its own stream: the electric jitter must not shift the game's shared random sequence.
    std::minstd_rand _stream{1};
};
