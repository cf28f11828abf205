// The path arrow.
#include "hud/NavigationArrow.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Renderer.h"
#include "enemies/AINode.h"
#include "enemies/AINodeMap.h"
#include "enemies/AINodePath.h"
#include "game/LevelManager.h"
#include "hud/HUD.h"
#include "player/ActorHealth.h"
#include "player/Player.h"

namespace {
// Each frame Update picks a waypoint node, eases a remembered position toward it and turns the
// arrow to face that position as seen from the player. A downed co-op partner takes precedence
// over the level's path. With no player, level, node map or waypoint the arrow is hidden, and the
// easing starts afresh when the next path target is picked.
constexpr float MinFlatLength = 1e-4f;
}

const Engine::TypeInfo& NavigationArrow::Type() {
    static const auto info = Engine::TypeInfo::Define<NavigationArrow, Engine::Behaviour>("NavigationArrow")
                                 .Field("_hud", &NavigationArrow::_hud)
                                 .Field("_arrowRenderer", &NavigationArrow::_arrowRenderer)
                                 .Field("_waypointLerpSpeed", &NavigationArrow::_waypointLerpSpeed)
                                 .Field("_arrowLerpSpeed", &NavigationArrow::_arrowLerpSpeed);
    return info;
}

void NavigationArrow::Awake() {
    if (!_hud) _hud = GetComponentInParent<HUD>();
}

bool NavigationArrow::arrowShown() const {
    const Engine::Renderer* renderer = _arrowRenderer.get();
    return renderer && renderer->enabled();
}

void NavigationArrow::ShowArrow(bool shown) {
    // Without a renderer this does nothing and arrowShown stays false, so Update then sets the
    // rotation outright instead of easing it.
    if (Engine::Renderer* renderer = _arrowRenderer.get()) renderer->enabled(shown);
}

void NavigationArrow::Update() {
    const HUD* hud = _hud.get();
    const Player* player = hud ? hud->player() : nullptr;
    const LevelManager* level = LevelManager::instance();
    const AINodeMap* map = AINodeMap::instance();
    if (!player || !level || !map) {
        _currentWaypoint = nullptr;
        ShowArrow(false);
        return;
    }
    const Player* buddy = player->GetCoopBuddy();
    const ActorHealth* buddyHealth = buddy ? buddy->actorHealth.get() : nullptr;
    const AINodePath* path = level->GetCurrentPath();
    if (buddyHealth && buddyHealth->isDowned) {
        _currentWaypoint = map->GetClosestNode(buddy->transform()->position());
    } else if (path) {
        auto closest = map->GetClosestNode(player->transform()->position());
        // The path is searched again only when the player's nearest node changes; if that search
        // finds no target, the previous waypoint stays.
        if (closest != _currentPlayerNode) {
            _currentPlayerNode = closest;
            if (auto target = path->GetBestVisibleTargetNode(closest)) {
                // With no waypoint before, the position starts on the target; otherwise it would
                // glide in from a stale place.
                if (!_currentWaypoint) _currentWaypointPosition = target->position;
                _currentWaypoint = target;
            }
        }
    } else {
        _currentWaypoint = nullptr;
    }
    if (!_currentWaypoint) {
        ShowArrow(false);
        return;
    }
    const float delta = Engine::Time::deltaTime();
    // At 60 frames a second a speed of 3 covers 3/60 = 0.05 of the remaining distance per frame.
    _currentWaypointPosition = Engine::Lerp(_currentWaypointPosition, _currentWaypoint->position, delta * _waypointLerpSpeed);
    Engine::Vector3 direction = _currentWaypointPosition - player->transform()->position();
    direction.y = 0;
    // Standing almost on the waypoint gives no usable heading, so the arrow keeps its last
    // rotation and visibility.
    if (Engine::Magnitude(direction) < MinFlatLength) return;
    const Engine::Vector3 local = player->transform()->InverseTransformDirection(Engine::Normalize(direction));
    const Engine::Quaternion target = Engine::LookRotation(local, Engine::Vector3Up);
    if (arrowShown()) {
        transform()->localRotation(Engine::Slerp(transform()->localRotation(), target, delta * _arrowLerpSpeed));
    } else {
        // A hidden arrow takes its rotation before it is shown, so it does not swing in from an
        // old direction.
        transform()->localRotation(target);
        ShowArrow(true);
    }
}
