// The clip state: weights forwarded to its clip node and the end-of-clip request to its state machine.
#include "animation/AT_AnimationState.h"

#include "animation/AT_StateMachine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

// Lets a state machine treat a single clip as a state. The clip node is reached through
// m_animation rather than through the child slots, so both weight setters must pass their value on
// for the clip's actual weight to follow the state's. Each tick turns the clip's end flag into a
// request, and without a clip node only the state's own container step and weights remain.
const Engine::TypeInfo& AT_AnimationState::Type() {
    static const auto info = Engine::TypeInfo::Define<AT_AnimationState, AT_State>("AT_AnimationState")
                                 .Field("m_animation", &AT_AnimationState::m_animation);
    return info;
}

void AT_AnimationState::SetParentBlendWeight(float weight) {
    parentBlendWeight(weight);
    if (AT_Animation* animation = m_animation.get()) animation->SetParentBlendWeight(weight);
}

void AT_AnimationState::SetLocalBlendWeight(float weight) {
    localBlendWeight(weight);
    if (AT_Animation* animation = m_animation.get()) animation->SetLocalBlendWeight(weight);
}

void AT_AnimationState::UpdateAnimation(float timeDelta) {
    AT_ContainerNode::UpdateAnimation(timeDelta);
    AT_Animation* animation = m_animation.get();
    if (!animation) return;
    m_stateName = animation->m_animationName;
    // A ClampForever clip keeps m_hitAnimEnd set until an update finds its weight at 0, so the
    // request is repeated on every update while this state stays current.
    if (animation->m_hitAnimEnd && Current())
        if (auto* machine = Engine::ComponentCast<AT_StateMachine>(_parent.get()))
            machine->SendRequest(animation->LoopRequest(), !animation->m_sendAnimationLoopRequest, true);
}

void AT_AnimationState::SetTimeProgress(float time) {
    if (AT_Animation* animation = m_animation.get()) animation->SetTimeProgress(time);
}
