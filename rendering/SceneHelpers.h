// Small scene components for visual upkeep: the sky dome that follows the viewer, the two height clamps, the
// billboard, self-removing particle effects and the two material swappers.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/rendering/RenderBehaviour.h"

namespace Engine {
class Material;
class ParticleSystem;
}  // namespace Engine

// A sky mesh drawn around whichever camera renders it, turning slowly.
class CustomSkybox : public Engine::RenderBehaviour {
public:
    CustomSkybox() : RenderBehaviour(WillRenderObject) {}

    float _rotationSpeed = 0.1f;  // degrees per second

    void OnWillRenderObject() override;

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
    void Update() override;
};

// Moves itself up to the ceiling above it when it starts.
class ClampToCeiling : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
};

// Keeps itself at a fixed world height.
class ClampToGround : public Engine::Behaviour {
public:
    float _groundHeight = 0.01f;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Update() override;
};

// Turns to each camera that draws it.
class AlwaysFaceCamera : public Engine::RenderBehaviour {
public:
    AlwaysFaceCamera() : RenderBehaviour(WillRenderObject) {}

    void OnWillRenderObject() override;

    static const Engine::TypeInfo& Type();
};

// Hands a particle effect to the object tracker once none of its systems plays, or when it is switched off early.
class AutoDestroyParticles : public Engine::Behaviour {
public:
    bool _useLightProbes = false;

    bool systemsHaveFinished() const { return _systemsHaveFinished; }

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    std::vector<Engine::Ref<Engine::ParticleSystem>> _systems;
    bool _systemsHaveFinished = false;
};

// Swaps source materials below it for weighted random aliases (a level builder's command).
class RandomizeMaterials : public Engine::Behaviour {
public:
    struct MaterialAlias {
        Engine::Ref<Engine::Material> replacementMaterial;
        float aliasWeight = 1;

        static const Engine::TypeInfo& Type();
    };
    struct MaterialAliasSet {
        Engine::Ref<Engine::Material> sourceMaterial;
        float sourceWeight = 1;
        std::vector<MaterialAlias> aliases;

        // r from 0 to the total weight: below the source's weight the source, then each alias's share in turn;
        // r at the very total gives the source.
        Engine::Material* GetReplacementMaterial(float r) const;
        float totalWeight() const;

        static const Engine::TypeInfo& Type();
    };

    std::vector<MaterialAliasSet> _aliasSets;

    // Every use of a source material in one run takes the same pick; the picks come from the given seed's stream,
    // so the game's shared random sequence is left alone.
    void Randomize(unsigned seed = 1);

    static const Engine::TypeInfo& Type();
};

// Puts one material in every slot of every renderer below it when it wakes.
class ReplaceMaterials : public Engine::Behaviour {
public:
    Engine::Ref<Engine::Material> replacementMaterial;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
};
