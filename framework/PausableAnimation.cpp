// The pausable animation's per-state speed factors and their frame-by-frame hand-over to the clip player.
#include "framework/PausableAnimation.h"

#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"
#include "framework/GameTime.h"

// Scales clip speeds by the game clock. Awake finds the player and empties the factor map,
// SetSpeed and GetSpeed fill that map by state name, and Update multiplies the factors into the
// player's states. Only the player reference is a registered field; the factors are not.
const Engine::TypeInfo& PausableAnimation::Type() {
    static const auto info = Engine::TypeInfo::Define<PausableAnimation, Engine::Behaviour>("PausableAnimation")
                                 .Field("_animation", &PausableAnimation::_animation);
    return info;
}

void PausableAnimation::Awake() {
    _animation = GetComponent<Engine::Animation>();
    _animationStateSpeeds.clear();
}

void PausableAnimation::Update() {
    Engine::Animation* player = _animation.get();
    if (!player) return;
    const float scale = GameTime::timeScale();
    // The product is written anew each frame, so a speed set directly on a state lasts only until
    // the next Update. With a factor of 0.5 and a time scale of 0.5 the state runs at 0.25; a
    // scale of 0 stops it and leaves the factor intact.
    for (const Engine::AnimationState& state : player->states()) {
        auto it = _animationStateSpeeds.find(state.name);
        const float factor = it == _animationStateSpeeds.end() ? 1.0f : it->second;
        player->GetState(state.name)->speed = factor * scale;
    }
}

bool PausableAnimation::HasState(const std::string& key) const {
    const Engine::Animation* player = _animation.get();
    if (!player) return false;
    for (const Engine::AnimationState& state : player->states())
        if (state.name == key) return true;
    return false;
}

void PausableAnimation::SetSpeed(const std::string& key, float speed) {
    // A name already in the map skips the scan of the player's states. The new factor reaches the
    // player at the next Update, not here.
    auto it = _animationStateSpeeds.find(key);
    if (it != _animationStateSpeeds.end()) {
        it->second = speed;
        return;
    }
    if (!HasState(key)) {
        DebugUtils::LogWarning("Animation state key not found");
        return;
    }
    _animationStateSpeeds.emplace(key, speed);
}

float PausableAnimation::GetSpeed(const std::string& key) {
    auto it = _animationStateSpeeds.find(key);
    if (it != _animationStateSpeeds.end()) return it->second;
    if (!HasState(key)) {
        DebugUtils::LogWarning("Animation state key not found");
        // The unknown name is not stored, so asking again warns again.
        return 1;
    }
    _animationStateSpeeds.emplace(key, 1.0f);
    return 1;
}
