// BossLevelScript: the boss level's scripted moments; so far the self-destruct sequence the final boss starts
// when it has died (warning line, the level alarm, the boss door locked shut, the Agent's line).
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

class Door;

namespace Engine {
class Transform;
class TypeInfo;
}  // namespace Engine

class BossLevelScript : public Engine::Behaviour {
public:
    static constexpr float LineGap = 0.5f;  // seconds of game time around the lines

    Engine::Ref<Engine::Transform> _doorPosition;  // the boss door is the Door nearest to it

    // Starts another run of the self-destruct sequence; each call starts one.
    void StartCountdownSeqeunce();
    int countdownsStarted() const { return _countdownsStarted; }

    // The element of the list nearest the target, the earlier of equally near ones; null for an empty list.
    static Engine::Transform* FindClosestTransform(const Engine::Vector3& target,
                                                   const std::vector<Engine::Transform*>& source);

    static const Engine::TypeInfo& Type();

private:
    Engine::Enumerator CountdownSeqeunce();
    Door* BossDoor() const;

    int _countdownsStarted = 0;
};
