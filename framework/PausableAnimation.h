// PausableAnimation: makes the clip states of its object's clip player follow the game clock: once a frame each
// state's speed becomes its own factor (1 unless set) times GameTime::timeScale, so pausing or slowing the game
// clock freezes or slows these animations while the engine's clock runs on.
#pragma once

#include <map>
#include <string>

#include "engine/animation/Animation.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {
class TypeInfo;
}

class PausableAnimation : public Engine::Behaviour {
public:
    // The clip player found on this object when the component woke; null when there was none.
    Engine::Animation* animation() const { return _animation.get(); }

    // Sets the factor of the state of that exact name; an unknown state is warned about and nothing changes.
    void SetSpeed(const std::string& key, float speed);
    // The state's factor; a state never set reads 1 and from then on is kept at 1. An unknown state is warned
    // about and reads 1.
    float GetSpeed(const std::string& key);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Update() override;

private:
    bool HasState(const std::string& key) const;

    Engine::Ref<Engine::Animation> _animation;
    std::map<std::string, float> _animationStateSpeeds;  // only grows
};
