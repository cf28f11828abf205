// The bot brain: its state steps, threat scan, lines of sight, combat and wander node scoring, aim error and turning.
#include "multiplayer/PlayerBot.h"

#include <algorithm>
#include <cmath>

#include "enemies/AINode.h"
#include "enemies/AINodeMap.h"
#include "enemies/AINodePath.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "framework/GenericExtensions.h"
#include "framework/LayerPresets.h"
#include "game/EndSwitch.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "multiplayer/BotInfo.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/DamageReceiver.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerMovement.h"
#include "player/ResurrectionInfo.h"
#include "player/Weapon.h"

using Engine::Vector3;

namespace {

// Steps a bot once a frame through one of four states, which pick a navigation node and a point to
// look at and write the movement and the trigger; the physics step turns the look point into a
// bounded turn. Idle passes straight on to Pathing, Pathing and Wandering go to Attacking as soon
// as the threat scan yields a target, and Attacking falls back to Idle when none is left. The
// states share the current node, whose entry time drives the stuck checks, and the current target.
// The route to the goal comes from a lookup that must be installed first.
PlayerBot::PathLookup& InstalledPath() {
    static PlayerBot::PathLookup lookup;
    // The static initialiser registers the reset once, however often this function is called. The
    // reset empties the lookup, so a callable from before an engine reset is not asked afterwards.
    static const bool resetRegistered = [] {
        Engine::EngineLoop::AddReset([] { lookup = {}; });
        return true;
    }();
    (void)resetRegistered;
    return lookup;
}

Vector3 Flat(Vector3 v) {
    v.y = 0;
    return v;
}

// Props, world and doors are in the mask although they are no targets: they have to stop the ray,
// so that the first hit tells whether anything stands in between.
std::uint32_t SightLayers() {
    return static_cast<std::uint32_t>(LayerPresets::PropMask() | LayerPresets::WorldMask() |
                                      LayerPresets::DoorMask() | LayerPresets::MonsterMask() |
                                      LayerPresets::PlayerMask());
}

// Whether the receiver that takes hits for the collider's object is the target object or lies below it.
bool HitBelongsTo(const Engine::RaycastHit& hit, const Engine::SceneObject* target) {
    if (!target) return false;
    const DamageReceiver* receiver = DamageReceiver::GetDamageReceiver(hit.sceneObject());
    if (!receiver) return false;
    const Engine::SceneObject* owner = receiver->sceneObject();
    return owner == target || owner->transform()->IsChildOf(target->transform());
}

// An actor without a health component counts as dead, as does a null one, so GetThreats never
// lists it.
bool IsDead(const Actor* actor) {
    const ActorHealth* health = actor ? actor->health() : nullptr;
    return !health || health->isDead;
}

// The player holds the mutant role: by its own flag, or as the participant the match controller names.
bool IsTheMutant(const Player& player, const GameController* controller) {
    if (player.isMutant()) return true;
    return controller && player.playerInfo && controller->currentMutantInfo == player.playerInfo;
}

}  // namespace

const Engine::TypeInfo& PlayerBot::Type() {
    static const auto info = Engine::TypeInfo::Define<PlayerBot, Engine::Behaviour>("PlayerBot")
                                 .Field("lookDelta", &PlayerBot::lookDelta)
                                 .Field("movement", &PlayerBot::movement)
                                 .Field("isTriggerPulled", &PlayerBot::isTriggerPulled)
                                 .Message("OnResurrection", &PlayerBot::OnResurrection);
    return info;
}

void PlayerBot::SetCurrentPathLookup(PathLookup lookup) { InstalledPath() = std::move(lookup); }

// Gives null both when no lookup is installed and when the lookup has no path to offer, so callers
// treat the two alike.
const AINodePath* PlayerBot::GetCurrentPath() {
    const PathLookup& lookup = InstalledPath();
    return lookup ? lookup() : nullptr;
}

void PlayerBot::Awake() {
    _player = GetComponent<Player>();
    _actor = GetComponent<Actor>();
    const GameSession* session = GameSession::instance();
    // Without a session the brain is switched on.
    stateMachine.enabled = !session || session->enableBotAI;
    stateMachine.onStateEnter += {this, &PlayerBot::OnStateEnter};
    _wanderVisitTime.clear();
    _wanderSightTime.clear();
    lookDelta = {0, 0};
    movement = {0, 0};
    isTriggerPulled = false;
    currentNode(nullptr);
}

// Times count from the level's load, so stamps kept from the level before would lie in the future.
// A visit stamped at 200 s and read at 5 s would have an age of -195 s and cost a wander node
// about 267 points instead of at most 50. The maps are also keyed by node index, which belongs to
// one grid.
void PlayerBot::OnSceneLoaded(Engine::Scene) {
    _wanderVisitTime.clear();
    _wanderSightTime.clear();
    _enteredNodeTime = 0;
    _enterStateTime = 0;
    _endSwitch = nullptr;
    _endSwitchSearched = false;
}

void PlayerBot::Update() {
    // Everything the brain decides stands on the level's navigation grid; in a level without one it leaves its
    // outputs as they are.
    if (!stateMachine.enabled || !AINodeMap::hasInstance()) return;
    // The state is read once, so when a step changes it, the new state's own step runs no earlier
    // than the next Update.
    switch (stateMachine.state()) {
        case State::Idle: IdleUpdate(); break;
        case State::Pathing: PathingUpdate(); break;
        case State::Wandering: WanderingUpdate(); break;
        case State::Attacking: AttackingUpdate(); break;
    }
}

// Turning belongs to the physics step because MaxLookStep is a limit per step; run per frame, the
// turning speed would follow the frame rate.
void PlayerBot::FixedUpdate() { SetLookDelta(); }

// Each state starts without a node, so its step picks one near the bot rather than heading for the
// one the last state chose. The time is what WanderingUpdate measures its minimum stay by.
void PlayerBot::OnStateEnter(State, State) {
    _enterStateTime = Now();
    currentNode(nullptr);
}

void PlayerBot::OnResurrection(ResurrectionInfo) {
    stateMachine.state(State::Idle);
    // Cleared here as well, so the result does not depend on whether setting the state counts as
    // entering it.
    currentNode(nullptr);
}

std::shared_ptr<BotInfo> PlayerBot::botInfo() const {
    const Player* player = _player.get();
    return player && player->playerInfo ? player->playerInfo->botInfo : nullptr;
}

float PlayerBot::skill() const {
    const auto info = botInfo();
    return info ? std::clamp(info->skill, 0.0f, 1.0f) : 0.5f;
}

void PlayerBot::currentNode(std::shared_ptr<AINode> node) {
    // Setting the same node again must not restart the entry time, or a bot blocked short of its
    // node would never count as stuck.
    if (node == _currentNode) return;
    _enteredNodeTime = Now();
    _previousNode = std::move(_currentNode);
    _currentNode = std::move(node);
}

Actor* PlayerBot::currentTarget() const { return _currentTarget.get(); }

float PlayerBot::Now() const { return Engine::Time::timeSinceLevelLoad(); }

Vector3 PlayerBot::position() const { return transform()->position(); }

// Looks from the movement's pivot when there is one, otherwise from the bot's own transform, so
// the result is not null for lack of a movement component.
Engine::Transform* PlayerBot::eye() const {
    const PlayerMovement* mover = _movement.get();
    if (!mover) mover = (_movement = GetComponent<PlayerMovement>()).get();
    if (mover)
        if (Engine::Transform* pivot = mover->lookVector()) return pivot;
    return transform();
}

Vector3 PlayerBot::eyePosition() const {
    if (const Player* player = _player.get()) return player->eyePosition();
    return position() + Engine::Vector3Up * Player::EyeHeight;
}

Actor* PlayerBot::ownActor() const { return _actor.get(); }

std::shared_ptr<AINode> PlayerBot::ClosestGridNode() const {
    const AINodeMap* map = AINodeMap::instance();
    return map ? map->GetClosestNode(position()) : nullptr;
}

bool PlayerBot::IsPlaying() const {
    // Without a match controller (a bare level) nothing holds the bot back.
    const GameController* controller = GameController::instance();
    return !controller || controller->state() == GameController::State::Playing;
}

// Empty hands count as no ray weapon, which leaves the aim error without its 1.5 factor.
bool PlayerBot::HoldsRaycastWeapon() const {
    const Player* player = _player.get();
    const Weapon* weapon = player ? player->currentWeapon.get() : nullptr;
    return weapon && weapon->type() == Weapon::WeaponType::Raycast;
}

EndSwitch* PlayerBot::LevelEndSwitch() {
    if (!_endSwitchSearched) {
        // Set before the search and whatever its outcome, so a level without a switch is searched
        // once and not on every path step. OnSceneLoaded clears it for the next level.
        _endSwitchSearched = true;
        _endSwitch = Engine::FindObjectOfType<EndSwitch>();
    }
    return _endSwitch.get();
}

// --- Steering and turning ---

void PlayerBot::MoveTowardsPosition(const Vector3& target) {
    // Height is dropped before normalising, so a slope does not slow the bot: a target 3 m ahead
    // and 4 m up gives a forward movement of 1, where normalising first would give 0.6.
    const Vector3 direction = Engine::Normalize(Flat(target - position()));
    const Vector3 local = transform()->InverseTransformDirection(direction);
    movement = {local.x, local.z};
}

void PlayerBot::SetLookDelta() {
    if (!_hasLookTarget) return;
    const Engine::Transform* pivot = eye();
    // In the eye's own frame a target straight ahead is (0, 0, 1), so both angles below are what
    // is still left to turn, and they shrink to zero as the view arrives.
    const Vector3 d = pivot->InverseTransformDirection(Engine::Normalize(_targetLookPosition - eyePosition()));
    // A target square to the right gives atan2(1, 0), about 1.571 radians, which is cut to 0.0628;
    // applied in full, such steps need 25 to complete the turn.
    const float yaw = std::clamp(std::atan2(d.x, d.z), -MaxLookStep, MaxLookStep);
    float pitch = 0;
    // A look point exactly at the eye has no direction; the pitch then stays 0 instead of dividing
    // by zero.
    if (const float length = Engine::Magnitude(d); length > 0) {
        // A target below the eye line has a negative y and so gives a positive pitch. The inner
        // clamp keeps rounding from pushing the ratio past 1, where asin returns NaN.
        float a = std::asin(std::clamp(-d.y / length, -1.0f, 1.0f));
        if (d.z <= 0) a = -a;
        pitch = std::clamp(a, -MaxLookStep, MaxLookStep);
    }
    lookDelta = {yaw, pitch};
}

// --- Seeing and aiming ---

Vector3 PlayerBot::AimPoint(const Actor& actor) {
    if (const Engine::Transform* marker = actor.autoTargetPosition.get()) return marker->position();
    return actor.transform()->position() + Engine::Vector3Up;
}

bool PlayerBot::HasFineLineOfSight(Actor* actor) {
    return actor && HasFineLineOfSight(actor->sceneObject(), AimPoint(*actor));
}

bool PlayerBot::HasFineLineOfSight(const Engine::SceneObject* target, const Vector3& aimPoint) {
    const Vector3 from = eyePosition();
    const float distance = Engine::Distance(from, aimPoint);
    // The distance divides the direction below, so a zero has to be turned away here; written this
    // way the test also rejects NaN.
    if (!target || !(distance > 0)) return false;
    Engine::RaycastHit hit;
    // The ray ends at the aim point, so the target must have a collider at or before that point to
    // be seen. Meeting nothing at all counts as not seen.
    if (!Engine::Physics::Raycast(from, (aimPoint - from) / distance, hit, distance, SightLayers())) return false;
    return HitBelongsTo(hit, target);
}

// Unlike the line of sight test, this follows where the eye really points and has no range limit,
// so it stays false while the bot is still turning towards its target.
bool PlayerBot::IsAimingAtTarget(const Engine::SceneObject* target) {
    Engine::RaycastHit hit;
    if (!Engine::Physics::Raycast(eyePosition(), eye()->forward(), hit, Engine::Infinity, SightLayers())) return false;
    return HitBelongsTo(hit, target);
}

std::vector<Actor*> PlayerBot::GetThreats() {
    std::vector<Actor*> threats;
    const GameSession* session = GameSession::instance();
    // Other players are looked for only in multiplayer; in other modes the scan covers monsters
    // alone.
    int mask = LayerPresets::MonsterMask();
    if (session && session->gameMode == GameSession::GameMode::Multiplayer) mask |= LayerPresets::PlayerMask();

    Actor* self = ownActor();
    const std::shared_ptr<AINode> ownNode = self ? self->GetClosestNode() : ClosestGridNode();
    const Player* ownPlayer = _player.get();
    const GameController* controller = GameController::instance();
    // All conditions are needed: the mutant mode is on, someone holds the role, and this bot is
    // not that one. The mutant itself, and everybody while the role is free, keeps the full list.
    const bool huntMutantOnly = GameSession::isMutant() && controller && !controller->nobodyIsMutant() &&
                                !(ownPlayer && IsTheMutant(*ownPlayer, controller));

    for (Engine::Collider* collider :
         Engine::Physics::OverlapSphere(position(), ThreatRadius, static_cast<std::uint32_t>(mask))) {
        Actor* candidate = collider->sceneObject()->GetComponent<Actor>();
        if (!candidate || candidate->sceneObject() == sceneObject() || IsDead(candidate)) continue;
        // The grid's visibility is asked before the physics ray, so rays are spent only on
        // candidates whose nearest node can be seen from the bot's own.
        if (!AINodeMap::CanSee(ownNode, candidate->GetClosestNode())) continue;
        if (!HasFineLineOfSight(candidate)) continue;
        // While a mutant exists the others hunt only the mutant; actors that are not players stay threats.
        if (huntMutantOnly)
            if (const Player* other = candidate->GetComponent<Player>(); other && !IsTheMutant(*other, controller))
                continue;
        threats.push_back(candidate);
    }
    return threats;
}

void PlayerBot::CheckForThreats() {
    // Kept for the comparison at the end, since the member is cleared before the scan and stays
    // clear when the scan finds nobody.
    const Actor* remembered = _currentTarget.get();
    _currentTarget = nullptr;
    std::vector<Actor*> threats = GetThreats();
    if (threats.empty()) return;
    const Vector3 here = position();
    // Squared distances give the same order without the roots, and the stable sort leaves equally
    // distant threats in the order of the query.
    std::stable_sort(threats.begin(), threats.end(), [&here](const Actor* a, const Actor* b) {
        return Engine::SqrMagnitude(a->transform()->position() - here) <
               Engine::SqrMagnitude(b->transform()->position() - here);
    });
    _currentTarget = threats.front();
    // Finding the same actor again leaves its lock running. When AttackingUpdate has already
    // dropped an expired target, nothing is remembered here, so even the same actor starts a new
    // lock.
    if (threats.front() != remembered) _targetLockTime = Now();
}

float PlayerBot::AimErrorDegrees(float skill, bool raycastWeapon, float r, bool coin) {
    float e = r * MaxAimErrorDegrees * (1 - std::clamp(skill, 0.0f, 1.0f));
    if (raycastWeapon) e *= 1.5f;
    e *= 0.5f;
    return coin ? e : -e;
}

Vector3 PlayerBot::TurnAboutEye(const Vector3& eye, const Vector3& aimPoint, float degrees) {
    // Turning about the vertical keeps the point's height and its distance from the eye, so the
    // error is purely sideways.
    return eye + Engine::AngleAxis(degrees, Engine::Vector3Up) * (aimPoint - eye);
}

// --- Node scoring ---

float PlayerBot::CombatNodeScore(const AINode& neighbour, const AINode* targetNode,
                                 const std::vector<Actor*>& threats) const {
    // Seeing the target's node outweighs the range bonus and the penalty for going back, which
    // together move the score by at most 55. Only several crowding threats, at up to 15 each, can
    // tip the choice towards a node without a view.
    float score = AINodeMap::CanSee(&neighbour, targetNode) ? 100.0f : 0.0f;
    if (targetNode) {
        const float d = Engine::Distance(targetNode->position, neighbour.position);
        // The bonus is 5 at 12 m and falls off evenly on both sides: at 22 m it is (1 - 10 / 25) *
        // 5 = 3, and from 37 m on it is 0.
        score += (1 - Engine::Clamp01(std::abs(d - CombatDistance) / 25)) * 5;
    }
    // Keeps a fighting bot from stepping back and forth between the same two nodes.
    if (_previousNode.get() == &neighbour) score -= 50;
    for (const Actor* threat : threats) {
        const float t = Engine::Distance(threat->transform()->position(), neighbour.position);
        // A threat 5 m from the node takes off 10, one at 15 m or more nothing. A threat listed
        // twice, through two colliders, is charged twice.
        if (t < CombatCrowdDistance) score -= CombatCrowdDistance - t;
    }
    return score;
}

std::shared_ptr<AINode> PlayerBot::FindCombatNode(const std::shared_ptr<AINode>& current) {
    if (!current) return nullptr;
    const AINodeMap* map = AINodeMap::instance();
    if (!map) return nullptr;
    const Actor* target = _currentTarget.get();
    const std::shared_ptr<AINode> targetNode = target ? map->GetClosestNode(target->transform()->position()) : nullptr;
    const std::vector<Actor*> threats = GetThreats();
    std::shared_ptr<AINode> best;
    float bestScore = 0;
    for (const std::int32_t index : current->neighbours) {
        std::shared_ptr<AINode> neighbour = map->GetNode(index);
        if (!neighbour || neighbour->closed) continue;
        const float score = CombatNodeScore(*neighbour, targetNode.get(), threats);
        // The first open neighbour is taken whatever its score, because crowding can make every
        // score negative and a plain comparison with 0 would then pick none. Ties keep the earlier
        // neighbour.
        if (!best || score > bestScore) {
            best = std::move(neighbour);
            bestScore = score;
        }
    }
    return best;
}

float PlayerBot::WanderNodeScore(const AINode& neighbour) const {
    const float now = Now();
    float score = 100;
    if (const auto visit = _wanderVisitTime.find(neighbour.index); visit != _wanderVisitTime.end())
        score -= 50 * std::max(0.0f, 1 - (now - visit->second) / WanderMemorySeconds);
    for (const std::int32_t seen : neighbour.visibleNodes) {
        const auto sight = _wanderSightTime.find(seen);
        // Rewards nodes that open a view onto places not seen lately, with 5 points for each such
        // node.
        if (sight == _wanderSightTime.end() || now - sight->second >= WanderMemorySeconds) score += 5;
    }
    for (const std::int32_t next : neighbour.neighbours) {
        const auto visit = _wanderVisitTime.find(next);
        const float since = visit == _wanderVisitTime.end() ? WanderMemorySeconds : now - visit->second;
        // Looks one node further, so a way towards unvisited ground wins over a dead end: a next
        // node visited 18 s ago adds 20 * 18 / 45 = 8, one not visited within the memory adds the
        // full 20.
        score += since < WanderMemorySeconds ? 20 * since / WanderMemorySeconds : 20;
    }
    const Vector3 toNeighbour = Engine::Normalize(Flat(neighbour.position - position()));
    // Only nodes behind the bot are marked down, by up to 15 for one straight behind; nodes ahead
    // or to the side cost nothing.
    score += 15 * std::min(0.0f, Engine::Dot(transform()->forward(), toNeighbour));
    return score;
}

std::shared_ptr<AINode> PlayerBot::GetWanderNode(const std::shared_ptr<AINode>& node) {
    const AINodeMap* map = AINodeMap::instance();
    if (!node || !map) return nullptr;
    std::shared_ptr<AINode> best;
    float bestScore = 0;
    for (const std::int32_t index : node->neighbours) {
        std::shared_ptr<AINode> neighbour = map->GetNode(index);
        if (!neighbour) continue;
        const float score = WanderNodeScore(*neighbour);
        if (!best || score > bestScore) {
            best = std::move(neighbour);
            bestScore = score;
        }
    }
    if (best) {
        const float now = Now();
        // The node is stamped when it is chosen, not when it is reached, and everything visible
        // from it counts as seen from then on. Scoring a node through WanderNodeScore alone leaves
        // no trace.
        _wanderVisitTime[best->index] = now;
        for (const std::int32_t seen : best->visibleNodes) _wanderSightTime[seen] = now;
    }
    return best;
}

// --- State steps ---

void PlayerBot::IdleUpdate() { stateMachine.state(State::Pathing); }

void PlayerBot::PathingUpdate() {
    // The trigger is released on each step, so it stays pulled only while PressEndSwitch asks for
    // it again.
    isTriggerPulled = false;
    if (!_currentNode) currentNode(ClosestGridNode());
    CheckForThreats();
    if (_currentTarget) {
        stateMachine.state(State::Attacking);
        return;
    }
    const AINodePath* path = GetCurrentPath();
    if (!path) {
        stateMachine.state(State::Wandering);
        return;
    }
    // A node held for more than a second without being reached or replaced means the way is
    // blocked; wandering then leads the bot off before it tries the path again.
    if (_currentNode && Now() - _enteredNodeTime > StuckSeconds) {
        currentNode(nullptr);
        stateMachine.state(State::Wandering);
        return;
    }
    if (_currentNode) {
        if (const std::shared_ptr<AINode> visible = path->GetBestVisibleTargetNode(_currentNode)) {
            const Vector3 eyeAt = eyePosition();
            // The look point is taken at eye height, so the bot keeps its view level even when the
            // node lies higher or lower.
            LookAtPosition({visible->position.x, eyeAt.y, visible->position.z});
        }
        // A bot carried more than 5 m off its node joins the path again at the nearest one. This
        // comes before the reached test, so a new node that is already close is passed in the same
        // step.
        if (Engine::Distance(_currentNode->position, position()) > PathNodeLostDistance)
            currentNode(ClosestGridNode());
        if (_currentNode && Engine::Distance(_currentNode->position, position()) < NodeReachedDistance)
            currentNode(path->GetNextNode(_currentNode));
        // The node is tested again because the path may have no next node to give; the movement
        // then keeps its last value for this step.
        if (_currentNode) MoveTowardsPosition(_currentNode->position);
    }
    // Comes last so that a switch in view overrides the look point set for the path.
    PressEndSwitch();
}

void PlayerBot::PressEndSwitch() {
    EndSwitch* endSwitch = LevelEndSwitch();
    if (!endSwitch || endSwitch->isPressed()) return;
    const Vector3 aimPoint = endSwitch->transform()->position() + Engine::Vector3Up;
    if (!HasFineLineOfSight(endSwitch->sceneObject(), aimPoint)) return;
    LookAtPosition(aimPoint);
    // The trigger is up on odd frames, so holding the aim gives a series of separate pulls instead
    // of one long one.
    if (IsAimingAtTarget(endSwitch->sceneObject()) && Engine::Time::frameCount() % 2 == 0) isTriggerPulled = true;
}

void PlayerBot::WanderingUpdate() {
    isTriggerPulled = false;
    if (!_currentNode) {
        Actor* self = ownActor();
        currentNode(self ? self->GetClosestNode() : ClosestGridNode());
    }
    CheckForThreats();
    if (_currentTarget) {
        stateMachine.state(State::Attacking);
        return;
    }
    if (_currentNode && Now() - _enteredNodeTime > StuckSeconds) {
        // A blocked bot heads for a random neighbour of its nearest node, which restarts the stuck
        // time. If the draw gives the node it already has, the time stands and the next frame
        // draws again.
        const std::shared_ptr<AINode> closest = ClosestGridNode();
        const AINodeMap* map = AINodeMap::instance();
        if (closest && map && !closest->neighbours.empty()) {
            const int pick = Engine::Random::Range(0, static_cast<int>(closest->neighbours.size()));
            if (std::shared_ptr<AINode> neighbour = map->GetNode(closest->neighbours[static_cast<std::size_t>(pick)]))
                currentNode(std::move(neighbour));
        }
    }
    if (_currentNode) {
        MoveTowardsPosition(_currentNode->position);
        LookAtPosition({_currentNode->position.x, eyePosition().y, _currentNode->position.z});
        // Stepping on to the next wander node happens only on arrival, as choosing one also marks
        // it visited.
        if (Engine::Distance(_currentNode->position, position()) < NodeReachedDistance)
            currentNode(GetWanderNode(_currentNode));
    }
    // The three seconds of wandering keep a bot that got stuck on the path from returning to it on
    // the very next frame.
    if (GetCurrentPath() && Now() - _enterStateTime > WanderBeforePathSeconds) {
        stateMachine.state(State::Pathing);
        return;
    }
    // Steering to its own position overwrites the movement set above with zero, so the bot looks
    // around but stands still until the match is being played.
    if (!IsPlaying()) MoveTowardsPosition(position());
}

void PlayerBot::AttackingUpdate() {
    // The lock runs out after a second so that a nearer threat can take over; until then the bot
    // stays with a living target even if another comes closer.
    if (_currentTarget && Now() - _targetLockTime > TargetLockSeconds) _currentTarget = nullptr;
    if (!_currentTarget || IsDead(_currentTarget.get())) CheckForThreats();
    Actor* target = _currentTarget.get();
    if (!target) {
        stateMachine.state(State::Idle);
        return;
    }
    if (_currentNode) {
        MoveTowardsPosition(_currentNode->position);
        if (Engine::Distance(_currentNode->position, position()) < NodeReachedDistance) {
            std::shared_ptr<AINode> reached = _currentNode;
            currentNode(FindCombatNode(reached));
            // Remembers the node just left, which lets the next scoring take 50 off for turning
            // straight back.
            _previousNode = std::move(reached);
        }
    } else {
        currentNode(ClosestGridNode());
    }
    // The error is drawn afresh on every frame, so the look point jumps about the target, and the
    // turning limit decides how far the view follows.
    const float error = AimErrorDegrees(skill(), HoldsRaycastWeapon(), Engine::Random::value(),
                                        GenericExtensions::CoinToss(Engine::Random{}));
    LookAtPosition(TurnAboutEye(eyePosition(), AimPoint(*target), error));
    // The error moves only where the bot looks; it still fires only once the eye's real ray meets
    // the target, and on even frames, so the trigger is let go in between.
    isTriggerPulled = IsAimingAtTarget(target->sceneObject()) && Engine::Time::frameCount() % 2 == 0;
}
