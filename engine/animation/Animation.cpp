// The clip animation player's states and their advance with time.
#include "engine/animation/Animation.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

const TypeInfo& AnimationClip::Type() {
    static const auto info = TypeInfo::Define<AnimationClip>("AnimationClip")
                                 .Field("length", &AnimationClip::length)
                                 .Field("frameRate", &AnimationClip::frameRate)
                                 .Field("wrapMode", &AnimationClip::wrapMode);
    return info;
}

const TypeInfo& Animation::Type() {
    static const auto info = TypeInfo::Define<Animation, Behaviour>("Animation")
                                 .Field("clip", &Animation::clip)
                                 .Field("playAutomatically", &Animation::playAutomatically);
    return info;
}

float AnimationState::length() const {
    const AnimationClip* c = clip.get();
    return c ? c->length : 0;
}

WrapMode AnimationState::EffectiveWrapMode() const {
    if (wrapMode != WrapMode::Default) return wrapMode;
    const AnimationClip* c = clip.get();
    return c && c->wrapMode != WrapMode::Default ? c->wrapMode : WrapMode::Once;
}

void Animation::AddClip(AnimationClip* newClip, std::string name) {
    FAIL_IF(!newClip, "AddClip: no clip");
    if (name.empty()) name = newClip->name();
    if (AnimationState* existing = GetState(name)) {
        *existing = AnimationState{};
        existing->name = std::move(name);
        existing->clip = newClip;
        return;
    }
    AnimationState state;
    state.name = std::move(name);
    state.clip = newClip;
    _states.push_back(std::move(state));
}

void Animation::RemoveClip(std::string_view name) {
    _states.erase(std::remove_if(_states.begin(), _states.end(), [name](const auto& s) { return s.name == name; }),
                  _states.end());
}

AnimationState* Animation::GetState(std::string_view name) {
    for (auto& s : _states)
        if (s.name == name) return &s;
    return nullptr;
}

AnimationState* Animation::operator[](std::string_view name) { return GetState(name); }

bool Animation::Play(std::string_view name) {
    AnimationState* state = GetState(name);
    if (!state) {
        Debug::LogWarning("The animation state " + std::string(name) + " could not be played because it does not exist");
        return false;
    }
    for (auto& s : _states) s.enabled = false;
    state->enabled = true;
    state->time = 0;
    return true;
}

bool Animation::Play() {
    AnimationClip* c = clip.get();
    if (!c) return false;
    if (!GetState(c->name())) AddClip(c);
    return Play(c->name());
}

void Animation::Stop() {
    for (auto& s : _states) {
        s.enabled = false;
        s.time = 0;
    }
}

void Animation::Stop(std::string_view name) {
    if (AnimationState* s = GetState(name)) {
        s->enabled = false;
        s->time = 0;
    }
}

bool Animation::isPlaying() const {
    return std::any_of(_states.begin(), _states.end(), [](const auto& s) { return s.enabled; });
}

bool Animation::IsPlaying(std::string_view name) const {
    for (const auto& s : _states)
        if (s.name == name) return s.enabled;
    return false;
}

void Animation::OnEnable() {
    if (playAutomatically && clip) Play();
}

void Animation::Update() {
    float delta = Time::deltaTime();
    for (auto& s : _states) {
        if (!s.enabled) continue;
        s.time += delta * s.speed;
        float length = s.length();
        // A clip played once stops when it reaches its end (or its start, played backwards).
        if (s.EffectiveWrapMode() == WrapMode::Once && (s.time >= length || s.time < 0)) {
            s.enabled = false;
            s.time = 0;
        }
    }
}

}  // namespace Engine
