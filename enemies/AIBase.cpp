// The enemy brain base: target choice, lines of sight, node choice and steering, and the occupant counts of nodes.
#include "enemies/AIBase.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "enemies/AINode.h"
#include "enemies/AINodeChoice.h"
#include "enemies/AINodeMap.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyMovement.h"
#include "enemies/EnemyWorld.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/TypeInfoBaseOnly.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "framework/LayerPresets.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/Weapon.h"

using Engine::Vector3;

namespace {

// Walks an enemy over the node grid towards its target by writing turn and movement inputs to its
// EnemyMovement. FollowNodes does one step per call: it takes the closest node when none is held,
// steers to it, and on arrival has PickNewNode score the neighbours against the target's node and
// the start position. Nodes are taken and released through the currentNode setter, because the
// occupant counts are shared with other brains and lower a crowded node's score. Awake must have
// filled the component references first; without a mover, steering does nothing.
Vector3 Flat(Vector3 v) {
    v.y = 0;
    return v;
}

bool IsStandingAlive(Actor* actor) {
    if (!actor) return false;
    const ActorHealth* health = actor->health();
    return health && !health->isDead && !health->isDowned;
}

}  // namespace

// The old node is let go before the new one is counted, so passing the node already held leaves
// its count unchanged, unless it had been reset to 0, when it becomes 1.
void AIBase::currentNode(std::shared_ptr<AINode> node) {
    if (_currentNode && _currentNode->numOccupants > 0) --_currentNode->numOccupants;
    _currentNode = std::move(node);
    if (_currentNode) ++_currentNode->numOccupants;
}

void AIBase::Awake() {
    _enemyMovement = GetComponent<EnemyMovement>();
    _enemy = GetComponent<Enemy>();
    // Assigned directly and not through the setter, so no occupant count changes here.
    _currentNode = nullptr;
}

// PickNewNode favours nodes near this point, which ties the enemy to the place where it began.
void AIBase::Start() { _startPosition = transform()->position(); }

// Without this release the node would keep counting a brain that is gone, and other brains would
// score it lower.
void AIBase::OnDestroy() { currentNode(nullptr); }

void AIBase::OnRestartLevel() {
    currentTarget = nullptr;
    currentNode(nullptr);
}

std::shared_ptr<AINode> AIBase::ClosestNode() {
    if (Enemy* enemy = _enemy.get()) return enemy->GetClosestNode();
    const AINodeMap* map = AINodeMap::instance();
    return map ? map->GetClosestNode(transform()->position()) : nullptr;
}

void AIBase::StopMovement() {
    if (EnemyMovement* mover = _enemyMovement.get()) {
        mover->inputTurn = 0;
        mover->inputMovement = Vector3(0, 0, 0);
    }
}

bool AIBase::TargetIsValid() const { return IsStandingAlive(currentTarget.get()); }

// Looks the target's closest node up in the visibility list of the enemy's closest node. No ray is
// cast, so the answer is only as fine as the grid.
bool AIBase::HasCoarseLineOfSight() {
    Actor* target = currentTarget.get();
    Enemy* enemy = _enemy.get();
    if (!target || !enemy) return false;
    return AINodeMap::CanSee(enemy->GetClosestNode(), target->GetClosestNode());
}

// Casts a ray from the gun, or the eyes, to the target's aim point, or to 1 m above its position
// when it has none. The target's own collider has to be hit: a ray that meets nothing gives false,
// not a clear view.
bool AIBase::HasFineLineOfSight() const {
    Actor* target = currentTarget.get();
    if (!target) return false;
    const Enemy* enemy = _enemy.get();
    const Weapon* weapon = enemy ? enemy->weapon.get() : nullptr;
    // Without a gun the enemy looks from its eyes, not its feet, which rest on the floor.
    const Vector3 from =
        weapon ? weapon->transform()->position() : transform()->position() + Vector3(0, EyeHeight, 0);
    const Engine::Transform* aim = target->autoTargetPosition.get();
    const Vector3 to = aim ? aim->position() : target->transform()->position() + Vector3(0, 1, 0);
    const float distance = Engine::Distance(from, to);
    // Written as a negation so that a NaN distance is refused as well as 0; the ray's direction is
    // divided by it below.
    if (!(distance > 0)) return false;
    const std::uint32_t mask = LayerPresets::PropMask() | LayerPresets::WorldMask() | LayerPresets::DoorMask() |
                               LayerPresets::MonsterMask() | LayerPresets::PlayerMask();
    // The enemy's own body and parts are never what blocks its sight: the first thing past them decides.
    const Engine::Transform* self = transform();
    // The loop returns at the first collider that is not the enemy's own, so it relies on the hits
    // coming nearest first.
    for (const Engine::RaycastHit& hit : Engine::Physics::RaycastAll(from, (to - from) / distance, distance, mask)) {
        const Engine::Collider* collider = hit.collider();
        if (!collider) continue;
        if (collider->transform()->IsChildOf(self)) continue;
        return collider->sceneObject() == target->sceneObject();
    }
    return false;
}

// Returns whether a player was found in this call, not whether there is a target: with
// loseCurrentTarget false, a failed search returns false but leaves the earlier target in place.
bool AIBase::FindTarget(bool loseCurrentTarget) {
    // Once the alarm is on, every standing player is a candidate wherever they are.
    const bool alarm = EnemyWorld::isAlarmTriggered();
    Enemy* enemy = _enemy.get();
    std::shared_ptr<AINode> ownNode;
    if (!alarm && enemy) ownNode = enemy->GetClosestNode();
    const Vector3 eye = transform()->position() + Vector3(0, EyeHeight, 0);
    if (Actor* best = EnemyWorld::NearestStandingPlayer(ownNode.get(), eye, EyeHeight, !alarm)) {
        currentTarget = best;
        return true;
    }
    if (loseCurrentTarget) currentTarget = nullptr;
    return false;
}

// DeltaAngle folds the yaw into the shorter way round before it is scaled: a yaw of 350 degrees
// becomes -10 and gives a turn of -1, where the raw angle would give 35. A yaw of 90 gives 9.
void AIBase::SetTurnToward(const Vector3& direction) {
    EnemyMovement* mover = _enemyMovement.get();
    if (!mover) return;
    const Engine::Quaternion q = Engine::FromToRotation(transform()->forward(), direction);
    const float yaw = Engine::EulerAngles(q).y;
    mover->inputTurn = Engine::DeltaAngle(0, yaw) * 0.1f;
}

// Slows the enemy while it still has to turn. At 60 degrees off, the dot product is 0.5, so a
// sharpness of 1 gives half speed and 2 gives a quarter. The clamp also keeps the base from going
// negative, which std::pow turns into NaN for a fractional exponent.
float AIBase::ForwardSpeedToward(const Vector3& direction) const {
    const float dot = Engine::Clamp01(Engine::Dot(transform()->forward(), direction));
    return std::pow(dot, _weights.turningSharpness);
}

// Height is dropped so that a target above or below does not tilt the direction. The movement
// input is left as it was.
void AIBase::FacePosition(const Vector3& targetPosition) {
    SetTurnToward(Engine::Normalize(Flat(targetPosition - transform()->position())));
}

void AIBase::MoveToPosition(const Vector3& targetPosition) {
    const Vector3 f = Engine::Normalize(Flat(targetPosition - transform()->position()));
    const float speed = ForwardSpeedToward(f);
    SetTurnToward(f);
    if (EnemyMovement* mover = _enemyMovement.get()) mover->inputMovement = Vector3(0, 0, speed);
}

void AIBase::FollowNodes(bool alwaysfaceTarget) {
    if (!_currentNode) {
        if (!AINodeMap::hasInstance()) return;
        currentNode(ClosestNode());
        if (!_currentNode) return;
    }
    const Vector3 d = Flat(_currentNode->position - transform()->position());
    // Arrival is judged on the ground plane, within about 1.4 m: offsets of 1 and 0.9 give 1.81
    // and count as arrived. The node's height is ignored because grid nodes lie at the grid
    // origin's height, not at the enemy's.
    if (Engine::SqrMagnitude(d) < 2) {
        PickNewNode();
        return;
    }
    const Vector3 toNode = Engine::Normalize(d);
    Vector3 facing = toNode;
    bool strafe = false;
    if (alwaysfaceTarget && HasCoarseLineOfSight()) {
        strafe = true;
        if (Actor* target = currentTarget.get())
            facing = Engine::Normalize(target->transform()->position() - transform()->position());
    }
    SetTurnToward(facing);
    EnemyMovement* mover = _enemyMovement.get();
    if (!mover) return;
    // While strafing, the body faces the target but must travel to the node, so the world
    // direction is turned into the mover's local axes at full length. Otherwise the enemy walks
    // straight ahead, slower the further it is turned from the node.
    mover->inputMovement =
        strafe ? transform()->InverseTransformDirection(toNode) : Vector3(0, 0, ForwardSpeedToward(facing));
}

void AIBase::PickNewNode() {
    Actor* target = currentTarget.get();
    const AINodeMap* map = AINodeMap::instance();
    // A target with no node near it gives nothing to score against: as with no target, the node is released.
    std::shared_ptr<AINode> targetNode = target ? target->GetClosestNode() : nullptr;
    if (!targetNode || !map || !_currentNode || _currentNode->neighbours.empty()) {
        // With no node held, the next FollowNodes call starts again from the closest one.
        currentNode(nullptr);
        return;
    }
    const BehaviourWeights& w = _weights;
    const Vector3 position = transform()->position();
    Vector3 velocity(0, 0, 0);
    if (const EnemyMovement* mover = _enemyMovement.get()) velocity = mover->velocity;
    // Below a speed of about 0.3 the direction of travel means little, so the turn term is left
    // out.
    const bool moving = Engine::SqrMagnitude(velocity) > 0.1f;
    const Vector3 heading = moving ? Engine::Normalize(velocity) : Vector3(0, 0, 0);

    std::vector<AINodeChoice::Candidate> candidates;
    for (std::shared_ptr<AINode>& node : AINodeChoice::Candidates(*map, *_currentNode, _highCeilingOnly)) {
        float score = 0;
        if (AINodeMap::CanSee(node, targetNode))
            score = w.lineOfSightBonus;
        else if (map->HasSharedVisiblity(node, targetNode))
            score = w.secondaryLineOfSightBonus;
        const float targetDistance = Engine::Distance(node->position, targetNode->position);
        // Full marks at the ideal range, falling to 0 at the weight range away from it. With the
        // default weights, a node 15 m from the target is 10 m off the ideal 5, so it earns 1 -
        // 10/50 = 0.8.
        score += w.targetDistanceWeight *
                 (1 - Engine::Clamp01(std::fabs(targetDistance - w.idealRange) / w.targetDistanceWeightRange));
        score += w.startDistanceWeight *
                 (1 - Engine::Clamp01(Engine::Distance(_startPosition, node->position) / w.startDistanceWeightRange));
        // Each occupant costs a quarter of the penalty, up to four: 2 occupants cost 0.5 with the
        // default weight, 4 or more cost 1.
        score -= w.occupantPenalty * Engine::Clamp01(static_cast<float>(node->numOccupants) * 0.25f);
        // Maps the dot product from -1..1 to 0..1, so going straight on earns the whole turn
        // weight and doubling back earns nothing.
        if (moving)
            score += w.turnPenalty * (Engine::Dot(heading, Engine::Normalize(node->position - position)) * 0.5f + 0.5f);
        // With the default weights the other terms add up to little more than 7, so the node just
        // left ranks last. It remains a candidate, which lets the brain walk back out of a dead
        // end.
        if (node->index == _previousNodeIndex) score -= 100;
        candidates.push_back({std::move(node), score});
    }
    // Must come before the setter, which replaces _currentNode.
    _previousNodeIndex = _currentNode->index;
    currentNode(AINodeChoice::Choose(std::move(candidates), w.randomness));
}

// A weight added to the struct also needs a line here, or the type info will not know of it.
const Engine::TypeInfo& AIBase::BehaviourWeights::Type() {
    using W = BehaviourWeights;
    static const auto info = Engine::TypeInfo::Define<W>("AIBase::BehaviourWeights")
                                 .Field("lineOfSightBonus", &W::lineOfSightBonus)
                                 .Field("secondaryLineOfSightBonus", &W::secondaryLineOfSightBonus)
                                 .Field("targetDistanceWeight", &W::targetDistanceWeight)
                                 .Field("targetDistanceWeightRange", &W::targetDistanceWeightRange)
                                 .Field("idealRange", &W::idealRange)
                                 .Field("startDistanceWeight", &W::startDistanceWeight)
                                 .Field("startDistanceWeightRange", &W::startDistanceWeightRange)
                                 .Field("occupantPenalty", &W::occupantPenalty)
                                 .Field("turnPenalty", &W::turnPenalty)
                                 .Field("minAttackRange", &W::minAttackRange)
                                 .Field("meleeAttackRange", &W::meleeAttackRange)
                                 .Field("randomness", &W::randomness)
                                 .Field("turningSharpness", &W::turningSharpness);
    return info;
}

// The node, previous index and start position are run-time state and are not registered.
// OnRestartLevel is virtual, so calling it through this pointer reaches a derived brain's
// override.
const Engine::TypeInfo& AIBase::Type() {
    static const Engine::BaseOnlyType<AIBase> info{Engine::TypeInfo::Define<AIBase, Engine::Behaviour>("AIBase")
                                                       .Field("currentTarget", &AIBase::currentTarget)
                                                       .Field("_weights", &AIBase::_weights)
                                                       .Field("_highCeilingOnly", &AIBase::_highCeilingOnly)
                                                       .Message("OnRestartLevel", &AIBase::OnRestartLevel)};
    return info;
}
