// NavigationArrow: the HUD's arrow that points along the level's path, or to a downed co-op partner.
#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

struct AINode;
class HUD;

namespace Engine {
class Renderer;
class TypeInfo;
}  // namespace Engine

class NavigationArrow : public Engine::Behaviour {
public:
    Engine::Ref<HUD> _hud;
    Engine::Ref<Engine::Renderer> _arrowRenderer;
    float _waypointLerpSpeed = 3;  // per second
    float _arrowLerpSpeed = 30;    // per second

    bool arrowShown() const;
    Engine::Vector3 waypointPosition() const { return _currentWaypointPosition; }

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Update() override;

private:
    void ShowArrow(bool shown);
    std::shared_ptr<AINode> _currentPlayerNode;
    std::shared_ptr<AINode> _currentWaypoint;
    Engine::Vector3 _currentWaypointPosition{0, 0, 0};
};
