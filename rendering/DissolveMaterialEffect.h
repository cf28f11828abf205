// DissolveMaterialEffect: what the dissolve and mutant looks share: each target renderer's material swapped for a
// copy drawn with their shader, whose "_Dissolve" value runs toward 1 (in) or 0 (out). The two differ only in how a
// finished dissolve in ends and in what a reset stops.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace Engine {
class Material;
class Renderer;
class Shader;
class Texture;
}  // namespace Engine

class DissolveMaterialEffect : public Engine::Behaviour {
public:
    static constexpr const char* DissolveProperty = "_Dissolve";
    static constexpr const char* DissolveTextureProperty = "_DissolveTex";

    Engine::Ref<Engine::Shader> _dissolveEffectShader;
    float _dissolveSpeed = 1;  // change of the value per second
    Engine::Ref<Engine::Texture> _dissolveTexture;
    Engine::Vector2 _dissolveTextureScale{1, 1};
    std::vector<Engine::Ref<Engine::Renderer>> _targetRenderers;

    void DissolveIn();
    void DissolveOut();
    // The original materials back on the renderers.
    virtual void Reset();
    // The originals, then the copies, each part once it exists (repeats included).
    std::vector<Engine::Material*> GetMaterials() const;
    void SwitchToDisolveMaterials();
    void UpdateMaterials();

    bool dissolving() const { return _dissolving; }
    bool dissolvingIn() const { return _dissolvingIn; }
    float dissolveValue() const { return _dissolveValue; }

protected:
    DissolveMaterialEffect() = default;
    void Update() override;
    // A dissolve in that reached 1.
    virtual void OnDissolvedIn() = 0;
    void RestoreOriginals();

    bool _dissolving = false;
    bool _dissolvingIn = false;
    float _dissolveValue = 0;

private:
    void Begin(bool in);

    bool _madeCopies = false;
    std::vector<Engine::Ref<Engine::Material>> _originalMaterials;
    std::vector<Engine::Ref<Engine::Material>> _dissolveMaterials;
    std::map<const Engine::Material*, Engine::Material*> _materialMapping;
    std::vector<std::unique_ptr<Engine::Material>> _ownedCopies;  // made once, kept for the component's life
};

// Players, their weapons and pickups fading in and out; a finished dissolve in gives back the original materials.
class DissolveEffect : public DissolveMaterialEffect {
public:
    void Reset() override;

    static const Engine::TypeInfo& Type();

protected:
    void OnDissolvedIn() override;
};

// The mutant look blended onto a player; its copies stay on the renderers once dissolved in.
class MutantEffect : public DissolveMaterialEffect {
public:
    static const Engine::TypeInfo& Type();

protected:
    void OnDissolvedIn() override;
};
