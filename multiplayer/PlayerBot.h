// PlayerBot: a bot's brain: a four-state machine over the navigation grid that fills the look, movement and trigger
// the player controls copy, so a bot moves, turns and fires through the same code as a human player.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/math/Math.h"
#include "framework/FSM.h"

class Actor;
class AINodePath;
class EndSwitch;
class Player;
class PlayerMovement;
struct AINode;
struct BotInfo;
struct ResurrectionInfo;

namespace Engine {
class SceneObject;
class Transform;
class TypeInfo;
}  // namespace Engine

class PlayerBot : public Engine::Behaviour {
public:
    enum class State : std::int32_t { Idle = 0, Pathing = 1, Wandering = 2, Attacking = 3 };

    static constexpr float ThreatRadius = 25;          // metres around the bot
    static constexpr float MaxLookStep = 0.06283185f;  // radians per physics step, either way
    static constexpr float NodeReachedDistance = 1.5f;
    static constexpr float PathNodeLostDistance = 5;
    static constexpr float StuckSeconds = 1;
    static constexpr float TargetLockSeconds = 1;
    static constexpr float WanderBeforePathSeconds = 3;
    static constexpr float WanderMemorySeconds = 45;
    static constexpr float CombatDistance = 12;  // metres from the target a combat node is best at
    static constexpr float CombatCrowdDistance = 15;
    static constexpr float MaxAimErrorDegrees = 30;

    // The level's current cost-to-goal path as the brain asks it: none unless the level is being played and has
    // a goal. The level manager installs it; until then there is none, and bots wander.
    using PathLookup = std::function<const AINodePath*()>;
    static void SetCurrentPathLookup(PathLookup lookup);
    static const AINodePath* GetCurrentPath();

    // Outputs, read each frame by the player controls while the brain is switched on.
    Engine::Vector2 lookDelta{0, 0};  // yaw and pitch steps, radians, for the current physics step
    Engine::Vector2 movement{0, 0};   // sideways and forward in the bot's own frame, length at most 1
    bool isTriggerPulled = false;

    // Runs only when the session's enableBotAI was on when the brain was made.
    FSM<State> stateMachine{State::Idle};

    State state() const { return stateMachine.state(); }
    // The participant manager's profile of this bot; null for a human driven by its brain.
    std::shared_ptr<BotInfo> botInfo() const;
    // 0 to 1: the profile's skill, 0.5 without a profile.
    float skill() const;

    const std::shared_ptr<AINode>& currentNode() const { return _currentNode; }
    // A different node records the time and moves the old one to the previous node; the same node changes nothing.
    void currentNode(std::shared_ptr<AINode> node);
    const std::shared_ptr<AINode>& previousNode() const { return _previousNode; }
    Actor* currentTarget() const;
    const Engine::Vector3& targetLookPosition() const { return _targetLookPosition; }
    void LookAtPosition(const Engine::Vector3& point) {
        _targetLookPosition = point;
        _hasLookTarget = true;
    }

    // The threats within 25 m that the bot sees, in the order the physics query gives them (an actor with
    // several colliders may be listed more than once).
    std::vector<Actor*> GetThreats();
    // Clears the target and takes the nearest threat, if any; the lock time restarts on a new target.
    void CheckForThreats();
    bool HasFineLineOfSight(Actor* actor);
    bool HasFineLineOfSight(const Engine::SceneObject* target, const Engine::Vector3& aimPoint);
    // Whether the first thing on the eye's forward ray takes hits for the target object.
    bool IsAimingAtTarget(const Engine::SceneObject* target);
    // Where the bot aims at an actor: its auto-target marker, or 1 m above it.
    static Engine::Vector3 AimPoint(const Actor& actor);

    // Node scoring, run when a node is reached. The best open neighbour of `current` to fight from (none when
    // every neighbour is closed), and the best neighbour to wander to, which is remembered as visited.
    std::shared_ptr<AINode> FindCombatNode(const std::shared_ptr<AINode>& current);
    std::shared_ptr<AINode> GetWanderNode(const std::shared_ptr<AINode>& node);
    float CombatNodeScore(const AINode& neighbour, const AINode* targetNode, const std::vector<Actor*>& threats) const;
    float WanderNodeScore(const AINode& neighbour) const;

    // The aim error in degrees for a uniform draw r in [0, 1] and a coin: 30 (1 - skill) r, 1.5 times that with a
    // ray weapon, halved, negative unless the coin came up true.
    static float AimErrorDegrees(float skill, bool raycastWeapon, float r, bool coin);
    // The aim point turned about the vertical axis through the eye by the error.
    static Engine::Vector3 TurnAboutEye(const Engine::Vector3& eye, const Engine::Vector3& aimPoint, float degrees);

    // Steering toward a point on the floor; the bot's own position gives (0, 0).
    void MoveTowardsPosition(const Engine::Vector3& position);
    // The look step toward the look target, clamped to 3.6 degrees either way; run every physics step. Until the
    // brain has chosen somewhere to look, the look output is left as it is.
    void SetLookDelta();

    // "OnResurrection": back to Idle with the node cleared.
    void OnResurrection(ResurrectionInfo info);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnSceneLoaded(Engine::Scene scene) override;

private:
    void OnStateEnter(State oldState, State newState);
    void IdleUpdate();
    void PathingUpdate();
    void WanderingUpdate();
    void AttackingUpdate();
    void PressEndSwitch();

    float Now() const;
    Engine::Vector3 position() const;
    Engine::Vector3 eyePosition() const;
    Engine::Transform* eye() const;
    Actor* ownActor() const;
    std::shared_ptr<AINode> ClosestGridNode() const;
    bool IsPlaying() const;
    bool HoldsRaycastWeapon() const;
    EndSwitch* LevelEndSwitch();

    Engine::Ref<Player> _player;
    Engine::Ref<Actor> _actor;
    // The player's movement, asked for the eye every frame: kept once found, looked up again only while there is none.
    mutable Engine::Ref<PlayerMovement> _movement;
    std::shared_ptr<AINode> _currentNode;
    std::shared_ptr<AINode> _previousNode;
    Engine::Vector3 _targetLookPosition{0, 0, 0};
    bool _hasLookTarget = false;
    Engine::Ref<Actor> _currentTarget;
    float _targetLockTime = 0;
    float _enteredNodeTime = 0;
    float _enterStateTime = 0;
    std::unordered_map<std::int32_t, float> _wanderVisitTime;
    std::unordered_map<std::int32_t, float> _wanderSightTime;
    Engine::Ref<EndSwitch> _endSwitch;
    bool _endSwitchSearched = false;
};
