// The auto-exploder's count of players inside and its explosion routine.
#include "player/AutoExploder.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "framework/ObjectTracker.h"

// Counts the player colliders inside the trigger and keeps one coroutine running while any are
// counted. The first entry starts it, and the last exit or a level restart stops it. The coroutine
// has no end of its own, so StopExploding is what ends the blasts.
void AutoExploder::OnTriggerEnter(Engine::Collider* other) {
    if (!other || !other->sceneObject()->CompareTag("Player")) return;
    if (_playersInside == 0) {
        _exploding = true;
        _routine = StartCoroutine(ExplodeRoutine(), "ExplodeRoutine");
    }
    ++_playersInside;
}

void AutoExploder::OnTriggerExit(Engine::Collider* other) {
    if (!other || !other->sceneObject()->CompareTag("Player")) return;
    // A restart cleared the count while players stood inside: their leaving must not take it below 0.
    if (_playersInside == 0) return;
    // With two players inside, the first exit leaves 1 and the blasts go on; the second reaches 0
    // and stops them.
    if (--_playersInside == 0) StopExploding();
}

void AutoExploder::OnRestartLevel() {
    StopExploding();
    _playersInside = 0;
}

void AutoExploder::StopExploding() {
    if (_routine) StopCoroutine(_routine);
    // Clearing the handle makes a repeated stop skip StopCoroutine.
    _routine = {};
    _exploding = false;
}

Engine::Enumerator AutoExploder::ExplodeRoutine() {
    const Engine::SphereCollider* volume = GetComponent<Engine::SphereCollider>();
    // Read once per run; without a sphere the radius is 0 and each blast is at the centre.
    const float radius = volume ? volume->worldRadius() : 0.0f;
    for (;;) {
        Engine::Vector3 point = transform()->position() + Engine::Random::insideUnitSphere() * radius;
        // A centre at height 1 with radius 3 can give -2, which is raised to 0.
        point.y = std::clamp(point.y, MinHeight, MaxHeight);
        if (const Engine::SceneObject* blast = _explosionTemplate.get())
            ObjectTracker::TrackedInstantiate(blast, point, blast->transform()->rotation());
        // The wait follows the blast, so the first one comes without delay.
        co_yield Engine::WaitForSeconds(_gap);
    }
}

const Engine::TypeInfo& AutoExploder::Type() {
    using Self = AutoExploder;
    static const auto info = Engine::TypeInfo::Define<Self, Engine::Behaviour>("AutoExploder")
                                 .Field("_explosionTemplate", &Self::_explosionTemplate)
                                 .Field("_gap", &Self::_gap)
                                 .Message("OnRestartLevel", &Self::OnRestartLevel);
    return info;
}
