// The animated copies' records, their references and the per-frame offsets.
#include "rendering/UVAnimationManager.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Material.h"
#include "framework/DebugUtils.h"

namespace {
// Keeps one animated copy per source material, in records keyed by the source's pointer. Add finds
// or makes the record and counts a user; Remove counts one off and destroys the record with its
// copy at zero. Once a frame the manager's Update has each record move its copy's texture offset,
// by random jumps, timed steps or a steady scroll. Steps and scrolls are wrapped into one texture
// width, so 1.25 becomes 0.25 and -0.25 becomes 0.75.
float Wrap(float value) { return value - std::floor(value); }
}  // namespace

std::string UVAnimationManager::TypeName(AnimationType type) {
    switch (type) {
        case AnimationType::RandomHorizontal: return "RandomHorizontal";
        case AnimationType::Frame: return "Frame";
        case AnimationType::Scroll: return "Scroll";
    }
    return "Unknown";
}

// The source is cloned, so the offsets never touch the original material. The random stream is
// only borrowed: it belongs to the manager, which also owns the records. The count starts at 0 and
// is raised by Add.
UVAnimationManager::AnimatedMaterial::AnimatedMaterial(Engine::Material* source, AnimationType type,
                                                       Engine::Vector2 offset, float duration,
                                                       std::minstd_rand* stream)
    : sourceMaterial(source),
      animationType(type),
      frameOffset(offset),
      frameDuration(duration),
      _copy(std::make_unique<Engine::Material>(*source)),
      _stream(stream) {}

void UVAnimationManager::AnimatedMaterial::SetOffset(float x, float y) {
    Engine::Material* copy = _copy.get();
    copy->SetTextureOffset(Engine::Material::MainTexture, {x, y});
    if (copy->HasProperty("_Illum")) copy->SetTextureOffset("_Illum", {x, y});
}

void UVAnimationManager::AnimatedMaterial::Update() {
    const float dt = Engine::Time::deltaTime();
    switch (animationType) {
        case AnimationType::RandomHorizontal: {
            // Shifting by the generator's minimum and dividing by its span gives a value from 0 to
            // 1. A new one is drawn at every update, whatever the frame duration or the time
            // passed.
            const float r = static_cast<float>((*_stream)() - std::minstd_rand::min()) /
                            static_cast<float>(std::minstd_rand::max() - std::minstd_rand::min());
            SetOffset(r, 0);
            break;
        }
        case AnimationType::Frame:
            // The step comes at the first update that finds the time below zero. With 0.1 seconds
            // a frame and updates of 0.04, the time runs 0, -0.04, 0.06 (step), 0.02, -0.02, 0.08
            // (step).
            if (_currentFrameTime >= 0) {
                _currentFrameTime -= dt;
                break;
            }
            _currentFrameTime += frameDuration;  // the remainder carries into the next picture
            _currentOffset = {Wrap(_currentOffset.x + frameOffset.x), Wrap(_currentOffset.y + frameOffset.y)};
            SetOffset(_currentOffset.x, _currentOffset.y);
            break;
        case AnimationType::Scroll:
            // The offset is scaled by the frame's time, so the speed does not depend on the frame
            // rate: 0.5 per second moves 0.01 in an update of 0.02 seconds.
            _currentOffset = {Wrap(_currentOffset.x + frameOffset.x * dt), Wrap(_currentOffset.y + frameOffset.y * dt)};
            SetOffset(_currentOffset.x, _currentOffset.y);
            break;
    }
}

void UVAnimationManager::Awake() { AutoSingletonBehaviour::Awake(); }

void UVAnimationManager::Update() {
    for (auto& [source, record] : _animatedMaterials) record->Update();
}

UVAnimationManager::AnimatedMaterial& UVAnimationManager::Record(Engine::Material* material, AnimationType type,
                                                                 Engine::Vector2 offset, float duration) {
    // Indexing inserts an empty slot for a material not seen before, which is filled at once. An
    // existing record is returned as it is, and the arguments are then ignored.
    auto& slot = _animatedMaterials[material];
    if (!slot) slot = std::make_unique<AnimatedMaterial>(material, type, offset, duration, &_stream);
    return *slot;
}

Engine::Material* UVAnimationManager::Add(Engine::Material* material, AnimationType type, Engine::Vector2 frameOffset,
                                          float frameDuration) {
    if (!material) return nullptr;
    if (const auto found = _animatedMaterials.find(material); found != _animatedMaterials.end()) {
        const AnimatedMaterial& record = *found->second;
        // A mismatch is only logged. The caller still gets a counted reference to the existing
        // copy, which goes on moving with its first settings.
        if (record.animationType != type)
            DebugUtils::LogError(material->name() + " already animated with a different animation type");
        if (record.frameOffset != frameOffset || record.frameDuration != frameDuration)
            DebugUtils::LogWarning(material->name() + " already animated with a different animation offset / duration");
    }
    AnimatedMaterial& record = Record(material, type, frameOffset, frameDuration);
    ++record.refCount;
    return record.material();
}

Engine::Material* UVAnimationManager::Add(Engine::Material* material, AnimationType type) {
    if (!material) return nullptr;
    if (const auto found = _animatedMaterials.find(material); found != _animatedMaterials.end())
        if (found->second->animationType != type)
            DebugUtils::LogError(material->name() + " already animated with a different animation type. Requested " +
                                 TypeName(type) + " and has " + TypeName(found->second->animationType));
    // A record made here has no offset and no duration. That is enough for RandomHorizontal, while
    // Frame and Scroll would stand still.
    AnimatedMaterial& record = Record(material, type, {0, 0}, 0);
    ++record.refCount;
    return record.material();
}

Engine::Material* UVAnimationManager::Remove(Engine::Material* animatedCopy) {
    // The map is keyed by source, so a copy can only be found by walking the records.
    for (auto it = _animatedMaterials.begin(); it != _animatedMaterials.end(); ++it) {
        if (it->second->material() != animatedCopy) continue;
        // The source is read before the erase, which destroys the record holding it. Returning
        // straight afterwards also means the erased iterator is never advanced.
        Engine::Material* source = it->second->sourceMaterial.get();
        if (--it->second->refCount <= 0) _animatedMaterials.erase(it);
        return source;
    }
    DebugUtils::LogWarning("Material " + (animatedCopy ? animatedCopy->name() : std::string("null")) +
                           " is not animated");
    // An unknown material comes back unchanged, so a caller can assign the result without checking
    // it.
    return animatedCopy;
}

UVAnimationManager::AnimatedMaterial* UVAnimationManager::GetAnimatedMaterial(const Engine::Material* material) {
    if (!material) return nullptr;
    // The lookup by source is tried first, as it needs no walk; only then are the copies compared
    // one by one.
    if (const auto found = _animatedMaterials.find(material); found != _animatedMaterials.end())
        return found->second.get();
    for (auto& [source, record] : _animatedMaterials)
        if (record->material() == material) return record.get();
    return nullptr;
}

const Engine::TypeInfo& UVAnimationManager::Type() {
    static const auto info = Engine::TypeInfo::Define<UVAnimationManager, Engine::Behaviour>("UVAnimationManager");
    return info;
}
