// BossLevelScript: the boss level's two scripted moments. The self-destruct sequence the final boss starts when it
// has died (warning line, the level alarm, the boss door locked shut, the Agent's line), and the door cinematic the
// level starts when the players reach the boss door: the screens go black, cinematic actors filmed by one or two
// cinematic cameras walk through the door, and the players come back past it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

class CinematicPlayer;
class Door;

namespace Engine {
class Camera;
class SceneObject;
class Transform;
class TypeInfo;
}  // namespace Engine

class BossLevelScript : public Engine::Behaviour {
public:
    static constexpr float LineGap = 0.5f;           // seconds of game time around the lines
    static constexpr float FadeToBlack = 0.5f;       // seconds
    static constexpr float BlackHold = 0.75f;        // seconds from the fade's start to the players' placing
    static constexpr float FadeFromBlack = 1.0f;     // seconds
    static constexpr float BeforeDoorOpens = 1.0f;   // seconds
    static constexpr float DoorOpenTime = 6.0f;      // seconds
    static constexpr float AfterDoorCloses = 2.0f;   // seconds
    static constexpr float CornerOffset = 0.75f;     // metres: co-op players stand on a square of twice this side
    static constexpr float ActorOffset = 0.75f;      // metres either side of the door for two actors

    Engine::Ref<Engine::Transform> _doorPosition;  // the boss door is the Door nearest to it
    Engine::Ref<Engine::Camera> _cinematicCamera01;
    Engine::Ref<Engine::Camera> _cinematicCamera02;
    std::vector<Engine::Ref<CinematicPlayer>> _playerActor;  // entries 0 and 1 are used
    Engine::Ref<Engine::Transform> _endOfIntroTransform;     // where the door cinematic leaves the players

    // Starts another run of the self-destruct sequence; each call starts one.
    void StartCountdownSeqeunce();
    int countdownsStarted() const { return _countdownsStarted; }
    // Starts the door cinematic once per attempt at the level.
    void StartDoorSeqeunce();
    bool doorSequenceActivated() const { return _doorSequenceActivated; }
    int doorSequencesStarted() const { return _doorSequencesStarted; }
    void OnRestartLevel();

    // Shows the message on every player's HUD for a while, without icons.
    static void ShowHUDMessage(const std::string& message);
    // The element of the list nearest the target, the earlier of equally near ones; null for an empty list.
    static Engine::Transform* FindClosestTransform(const Engine::Vector3& target,
                                                   const std::vector<Engine::Transform*>& source);
    // Where the co-op player of that local index stands: on a corner of the square around the transform.
    static Engine::Vector3 CoopPlacement(const Engine::Transform& around, int localIndex);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;

private:
    Engine::Enumerator CountdownSeqeunce();
    Engine::Enumerator DoorSequence();
    Door* BossDoor() const;

    bool _doorSequenceActivated = false;
    int _countdownsStarted = 0;
    int _doorSequencesStarted = 0;
};
