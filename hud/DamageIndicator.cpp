// The damage indicator: which screen edges a hit lights, and their fade.
#include "hud/DamageIndicator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiSprite.h"

namespace {

constexpr float SideAngle = 45;             // degrees: a hit within this of an edge's direction lights it
constexpr float AngleSlack = 1e-3f;         // degrees, so a hit exactly on the boundary reads as on it
constexpr float FullStepDamage = 50;        // damage that raises an edge by the whole `_maxAlpha`
constexpr float MinFlatLength = 1e-4f;      // a direction shorter than this on the ground plane has no side

void SetAlpha(Engine::GuiSprite& sprite, float alpha) {
    sprite.SetAlpha(alpha);
    sprite.Hide(false);
}

}  // namespace

const Engine::TypeInfo& DamageIndicator::Type() {
    static const auto info = Engine::TypeInfo::Define<DamageIndicator, Engine::Behaviour>("DamageIndicator")
                                 .Field("_topIndicator", &DamageIndicator::_topIndicator)
                                 .Field("_bottomIndicator", &DamageIndicator::_bottomIndicator)
                                 .Field("_leftIndicator", &DamageIndicator::_leftIndicator)
                                 .Field("_rightIndicator", &DamageIndicator::_rightIndicator)
                                 .Field("_maxAlpha", &DamageIndicator::_maxAlpha)
                                 .Field("_fadeSpeed", &DamageIndicator::_fadeSpeed);
    return info;
}

void DamageIndicator::Awake() { _allIndicators = {_topIndicator, _bottomIndicator, _leftIndicator, _rightIndicator}; }

void DamageIndicator::Start() { Reset(); }

std::vector<Engine::GuiSprite*> DamageIndicator::Live() const {
    std::vector<Engine::GuiSprite*> live;
    for (const auto& sprite : _allIndicators)
        if (Engine::GuiSprite* s = sprite.get()) live.push_back(s);
    return live;
}

void DamageIndicator::Update() {
    const float fade = _fadeSpeed * Engine::Time::deltaTime();
    for (Engine::GuiSprite* sprite : Live()) {
        const float alpha = Engine::Clamp01(sprite->color().a - fade);
        sprite->SetAlpha(alpha);
        if (alpha <= 0) sprite->Hide(true);
    }
}

void DamageIndicator::EnableIndicator(Engine::GuiSprite* indicator, float alphaStep) {
    if (!indicator) return;
    SetAlpha(*indicator, std::clamp(indicator->color().a + alphaStep, 0.0f, _maxAlpha));
}

void DamageIndicator::Hit(Engine::Vector3 look, Engine::Vector3 hit, float damageAmount) {
    look.y = 0;
    hit.y = 0;
    // Straight up or down flattens to nothing; normalising it would give NaN and compare false everywhere.
    if (Engine::Magnitude(look) < MinFlatLength || Engine::Magnitude(hit) < MinFlatLength) return;
    look = Engine::Normalize(look);
    hit = Engine::Normalize(hit);
    const Engine::Vector3 right = Engine::Cross(Engine::Vector3Up, look);
    const float step = Engine::Lerp(_maxAlpha * 0.5f, _maxAlpha, damageAmount / FullStepDamage);
    // Each test stands alone, so a hit on a 45 degree boundary lights both neighbours.
    if (Engine::Angle(look, hit) <= SideAngle + AngleSlack)
        for (Engine::GuiSprite* sprite : Live()) EnableIndicator(sprite, step);
    if (Engine::Angle(look, -hit) <= SideAngle + AngleSlack) EnableIndicator(_bottomIndicator.get(), step);
    if (Engine::Angle(right, hit) <= SideAngle + AngleSlack) EnableIndicator(_rightIndicator.get(), step);
    if (Engine::Angle(-right, hit) <= SideAngle + AngleSlack) EnableIndicator(_leftIndicator.get(), step);
}

void DamageIndicator::EnableAll() {
    for (Engine::GuiSprite* sprite : Live()) SetAlpha(*sprite, 1);
}

void DamageIndicator::FlashAll() {
    const float alpha = std::cos(Engine::Time::realtimeSinceStartup()) * 0.25f + 0.75f;
    for (Engine::GuiSprite* sprite : Live()) SetAlpha(*sprite, alpha);
}

void DamageIndicator::Reset() {
    for (Engine::GuiSprite* sprite : Live()) {
        sprite->SetAlpha(0);
        sprite->Hide(true);
    }
}
