// AT_Animation: the clip node: owns a copy of one clip of the player and, every tick, sets the copy's enabled flag,
// time, speed and weight from the node's actual weight; reports its clip's end and fires its clip's events.
#pragma once

#include "animation/AT_AnimationBase.h"
#include "animation/AnimationEventController.h"
#include "animation/AnimationRequest.h"

class ControlVariable;

class AT_Animation : public AT_AnimationBase {
public:
    Engine::WrapMode m_wrapMode = Engine::WrapMode::Loop;
    bool m_syncAnimation = false;
    int m_syncAnimationLayer = -1;
    Engine::AnimationBlendMode m_blendMode = Engine::AnimationBlendMode::Blend;
    Engine::Ref<Engine::Transform> m_mixTransform;
    float m_timeProgress = 0;  // seconds given to the clip state at the last update
    bool m_hitAnimEnd = false;
    bool m_animTimeControlled = false;
    Engine::Ref<ControlVariable> m_animTimeControlVar;
    float m_timePosition = 0;
    bool m_sendAnimationLoopRequest = false;
    bool m_allowRequestToPropagate = false;
    bool animSpeedControlled = false;
    float speedFactor = 1;
    Engine::Ref<ControlVariable> m_animSpeedControlVar;
    AnimationEventController::EventList _events;
    bool _hasEvents = false;

    void Init() override;
    void UpdateAnimation(float timeDelta) override;
    // Sets the progress and the clip state's time, in seconds.
    void SetTimeProgress(float time);
    // "animLoop_" + the clip name, the request this clip's end sends, resolved once for each clip name.
    AnimationRequest LoopRequest();

    static const Engine::TypeInfo& Type();

private:
    void CheckForAnimationEvents(float lastTime, float nextTime);

    AnimationRequest _loopRequest{"animLoop_"};
    std::string _loopRequestFor;  // the clip name _loopRequest was resolved for
};
