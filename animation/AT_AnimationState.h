// AT_AnimationState: a state wrapping one clip node, so that a state machine can fade the clip in and out.
#pragma once

#include "animation/AT_Animation.h"
#include "animation/AT_State.h"

class AT_AnimationState : public AT_State {
public:
    AT_AnimationState() { NodeType = AT_NodeType::kAnimationState; }

    Engine::Ref<AT_Animation> m_animation;

    // Both apply the weight rule here and hand the same weight to the clip node.
    void SetParentBlendWeight(float weight) override;
    void SetLocalBlendWeight(float weight) override;
    // The container step; then, while current with its clip at its end under a state machine, sends
    // "animLoop_" + the clip name up (down as well unless the clip node sends its own).
    void UpdateAnimation(float timeDelta) override;
    void SetTimeProgress(float time);

    static const Engine::TypeInfo& Type();
};
