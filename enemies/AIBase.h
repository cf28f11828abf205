// AIBase: the base of the grid-walking enemy brains: the target, the current node with its occupant count, the
// choice of the nearest visible player, lines of sight, the choice of the next node and the steering of the mover.
#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

struct AINode;
class Actor;
class Enemy;
class EnemyMovement;

namespace Engine {
class TypeInfo;
}

class AIBase : public Engine::Behaviour {
public:
    // The tuning of node choice, steering and attack ranges.
    struct BehaviourWeights {
        float lineOfSightBonus = 5;
        float secondaryLineOfSightBonus = 1;
        float targetDistanceWeight = 1;
        float targetDistanceWeightRange = 50;  // metres
        float idealRange = 5;                  // metres
        float startDistanceWeight = 1;
        float startDistanceWeightRange = 50;  // metres
        float occupantPenalty = 1;
        float turnPenalty = 0.1f;
        float minAttackRange = 20;   // metres
        float meleeAttackRange = 3;  // metres
        float randomness = 0.25f;
        float turningSharpness = 1;

        static const Engine::TypeInfo& Type();
    };

    static constexpr float EyeHeight = 0.5f;  // metres above the enemy and the players for the target choice

    Engine::Ref<Actor> currentTarget;  // read by anyone; the brains set it
    BehaviourWeights _weights;
    bool _highCeilingOnly = false;

    const std::shared_ptr<AINode>& currentNode() const { return _currentNode; }
    // Moves this brain's occupant count from the old node to the new one; a count never drops below 0 (the map may
    // have set it to 0 already on a restart).
    void currentNode(std::shared_ptr<AINode> node);

    // Clears the target and releases the node; a derived brain runs this first.
    virtual void OnRestartLevel();

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void StopMovement();
    bool TargetIsValid() const;
    bool HasCoarseLineOfSight();
    bool HasFineLineOfSight() const;
    // The nearest player this enemy can see (any live, standing player once the alarm is on) becomes the target.
    bool FindTarget(bool loseCurrentTarget);
    void FollowNodes(bool alwaysfaceTarget);
    void PickNewNode();
    void FacePosition(const Engine::Vector3& targetPosition);
    void MoveToPosition(const Engine::Vector3& targetPosition);

    // The enemy's closest node (through its actor when it has one).
    std::shared_ptr<AINode> ClosestNode();
    // The mover's turn input toward a world direction, and the forward speed toward it.
    void SetTurnToward(const Engine::Vector3& direction);
    float ForwardSpeedToward(const Engine::Vector3& direction) const;

    Engine::Ref<EnemyMovement> _enemyMovement;
    Engine::Ref<Enemy> _enemy;
    std::shared_ptr<AINode> _currentNode;
    std::int32_t _previousNodeIndex = -1;
    Engine::Vector3 _startPosition{0, 0, 0};
};
