// The sky dome, height clamps, billboard, particle clean-up and material swappers.
#include "rendering/SceneHelpers.h"

#include <map>
#include <random>

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Physics.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/MeshFilter.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/Renderer.h"
#include "framework/LayerPresets.h"
#include "framework/ObjectTracker.h"

// Gives scene objects their small visual behaviours, none of which calls another. The sky dome and
// the billboard act in OnWillRenderObject, so they adapt to whichever camera is current, while the
// height clamps and the particle clean-up work from the start and update hooks. Particle effects
// end in ObjectTracker, and a flag tells OnDisable that Update already handed them over. The
// material swappers write straight into the renderers' sharedMaterials slots and keep no record of
// the former materials.
void CustomSkybox::Start() {
    // The dome is moved to the camera only in OnWillRenderObject, so the mesh gets bounds large
    // enough to survive culling from wherever the dome was left.
    if (Engine::MeshFilter* filter = GetComponent<Engine::MeshFilter>())
        if (Engine::Mesh* mesh = filter->mesh()) mesh->bounds = Engine::Bounds({0, 0, 0}, Engine::Vector3(10000));
}

void CustomSkybox::OnWillRenderObject() {
    const Engine::Camera* camera = Engine::Camera::current();
    if (!camera) return;
    transform()->position(camera->transform()->position());
    // The scale stays 0.1 short of the far plane so that the dome is not clipped: a far plane of
    // 1000 gives 999.9, which suits a mesh of radius 1.
    transform()->localScale(Engine::Vector3(camera->farClipPlane - 0.1f));
}

void CustomSkybox::Update() { transform()->Rotate(Engine::Vector3Up, _rotationSpeed * Engine::Time::deltaTime()); }

// The ray starts at height 0.1 on the object's own x and z, whatever its present height, and goes
// up through the world layers. With a ceiling at height 3 the object ends at y = 3; with no hit it
// stays where it is.
void ClampToCeiling::Start() {
    const Engine::Vector3 p = transform()->position();
    Engine::RaycastHit hit;
    if (Engine::Physics::Raycast({p.x, 0.1f, p.z}, Engine::Vector3Up, hit, Engine::Infinity,
                                 static_cast<std::uint32_t>(LayerPresets::WorldMask())))
        transform()->position(hit.point);
}

void ClampToGround::Awake() { Update(); }

// x and z pass through, so the object can still be moved sideways, but a height set elsewhere
// lasts only until the next Update.
void ClampToGround::Update() {
    const Engine::Vector3 p = transform()->position();
    transform()->position({p.x, _groundHeight, p.z});
}

// Copies the camera's rotation instead of aiming at its position, so the object lies parallel to
// the view plane.
void AlwaysFaceCamera::OnWillRenderObject() {
    if (const Engine::Camera* camera = Engine::Camera::current()) transform()->rotation(camera->transform()->rotation());
}

void AutoDestroyParticles::Start() {
    if (_useLightProbes)
        if (Engine::Renderer* renderer = GetComponent<Engine::Renderer>()) renderer->useLightProbes = true;
    _systems.clear();
    for (Engine::ParticleSystem* system : GetComponentsInChildren<Engine::ParticleSystem>()) _systems.emplace_back(system);
    if (Engine::ParticleSystem* own = GetComponent<Engine::ParticleSystem>()) _systems.emplace_back(own);
}

// The first system still playing ends the check. A system that has been destroyed counts as
// finished, and an empty list passes at once.
void AutoDestroyParticles::Update() {
    for (const auto& system : _systems)
        if (const Engine::ParticleSystem* s = system.get(); s && s->isPlaying()) return;
    // Set before the hand-over, so that an OnDisable caused by it returns early instead of handing
    // the object over again.
    _systemsHaveFinished = true;
    ObjectTracker::TrackedDestroy(sceneObject());
}

void AutoDestroyParticles::OnDisable() {
    // An effect switched off early is handed over too; one already going with its scene or object is not.
    if (_systemsHaveFinished || !ObjectTracker::hasInstance() || !Engine::Application::isPlaying() ||
        sceneObject()->isDestroyed())
        return;
    _systemsHaveFinished = true;
    ObjectTracker::TrackedDestroy(sceneObject());
}

float RandomizeMaterials::MaterialAliasSet::totalWeight() const {
    float total = sourceWeight;
    for (const MaterialAlias& alias : aliases) total += alias.aliasWeight;
    return total;
}

Engine::Material* RandomizeMaterials::MaterialAliasSet::GetReplacementMaterial(float r) const {
    if (r < sourceWeight) return sourceMaterial.get();
    r -= sourceWeight;
    for (const MaterialAlias& alias : aliases) {
        if (r < alias.aliasWeight) return alias.replacementMaterial.get();
        r -= alias.aliasWeight;
    }
    return sourceMaterial.get();
}

// The same seed, hierarchy and sets give the same result, because a number is drawn only when a
// source is first met, in renderer and slot order.
void RandomizeMaterials::Randomize(unsigned seed) {
    std::map<const Engine::Material*, const MaterialAliasSet*> sets;
    // Sets without a source are left out, so an empty slot matches nothing; if two sets name the
    // same source, the later one wins.
    for (const MaterialAliasSet& set : _aliasSets)
        if (set.sourceMaterial) sets[set.sourceMaterial.get()] = &set;
    std::minstd_rand stream(seed);
    std::map<const Engine::Material*, Engine::Material*> picked;
    for (Engine::MeshRenderer* renderer : GetComponentsInChildren<Engine::MeshRenderer>()) {
        bool handled = false;
        for (auto& slot : renderer->sharedMaterials) {
            const Engine::Material* source = slot.get();
            if (const auto done = picked.find(source); done != picked.end()) {
                slot = done->second;
                handled = true;
                continue;
            }
            const auto set = sets.find(source);
            if (set == sets.end()) continue;
            // Scales the generator's output to 0 through 1, both ends included, which is why
            // GetReplacementMaterial must cope with r equal to the total.
            const float unit = static_cast<float>(stream() - std::minstd_rand::min()) /
                               static_cast<float>(std::minstd_rand::max() - std::minstd_rand::min());
            Engine::Material* choice = set->second->GetReplacementMaterial(unit * set->second->totalWeight());
            picked[source] = choice;
            slot = choice;
            handled = true;
        }
        (void)handled;  // the slots are written in place
    }
}

// Overwrites the slots without looking at them, so empty slots are filled too, and a missing
// replacement empties them all.
void ReplaceMaterials::Awake() {
    for (Engine::Renderer* renderer : GetComponentsInChildren<Engine::Renderer>())
        for (auto& slot : renderer->sharedMaterials) slot = replacementMaterial.get();
}

const Engine::TypeInfo& CustomSkybox::Type() {
    static const auto info = Engine::TypeInfo::Define<CustomSkybox, Engine::RenderBehaviour>("CustomSkybox")
                                 .Field("_rotationSpeed", &CustomSkybox::_rotationSpeed);
    return info;
}

const Engine::TypeInfo& ClampToCeiling::Type() {
    static const auto info = Engine::TypeInfo::Define<ClampToCeiling, Engine::Behaviour>("ClampToCeiling");
    return info;
}

const Engine::TypeInfo& ClampToGround::Type() {
    static const auto info = Engine::TypeInfo::Define<ClampToGround, Engine::Behaviour>("ClampToGround")
                                 .Field("_groundHeight", &ClampToGround::_groundHeight);
    return info;
}

const Engine::TypeInfo& AlwaysFaceCamera::Type() {
    static const auto info = Engine::TypeInfo::Define<AlwaysFaceCamera, Engine::RenderBehaviour>("AlwaysFaceCamera");
    return info;
}

const Engine::TypeInfo& AutoDestroyParticles::Type() {
    static const auto info = Engine::TypeInfo::Define<AutoDestroyParticles, Engine::Behaviour>("AutoDestroyParticles")
                                 .Field("_useLightProbes", &AutoDestroyParticles::_useLightProbes);
    return info;
}

const Engine::TypeInfo& RandomizeMaterials::MaterialAlias::Type() {
    static const auto info = Engine::TypeInfo::Define<MaterialAlias>("RandomizeMaterials::MaterialAlias")
                                 .Field("replacementMaterial", &MaterialAlias::replacementMaterial)
                                 .Field("aliasWeight", &MaterialAlias::aliasWeight);
    return info;
}

const Engine::TypeInfo& RandomizeMaterials::MaterialAliasSet::Type() {
    static const auto info = Engine::TypeInfo::Define<MaterialAliasSet>("RandomizeMaterials::MaterialAliasSet")
                                 .Field("sourceMaterial", &MaterialAliasSet::sourceMaterial)
                                 .Field("sourceWeight", &MaterialAliasSet::sourceWeight)
                                 .Field("aliases", &MaterialAliasSet::aliases);
    return info;
}

const Engine::TypeInfo& RandomizeMaterials::Type() {
    static const auto info = Engine::TypeInfo::Define<RandomizeMaterials, Engine::Behaviour>("RandomizeMaterials")
                                 .Field("_aliasSets", &RandomizeMaterials::_aliasSets);
    return info;
}

const Engine::TypeInfo& ReplaceMaterials::Type() {
    static const auto info = Engine::TypeInfo::Define<ReplaceMaterials, Engine::Behaviour>("ReplaceMaterials")
                                 .Field("replacementMaterial", &ReplaceMaterials::replacementMaterial);
    return info;
}
