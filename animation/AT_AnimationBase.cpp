// Clip copies of the clip and pose nodes.
#include "animation/AT_AnimationBase.h"

#include "engine/core/TypeInfo.h"
#include "engine/core/TypeInfoBaseOnly.h"

// Gives a clip or pose node its own copy of a source clip in the player, so its time, weight and
// layer can be set apart from other nodes' copies. Awake and SetAnimation lead to the derived
// node's Init, which in AT_Animation calls ChangeActiveAnimation and then configures whatever
// m_animState returns. The copy is held weakly, beside the player it was made in, so it is still
// removed from that player after m_subject changes.
const Engine::TypeInfo& AT_AnimationBase::Type() {
    static const Engine::BaseOnlyType<AT_AnimationBase> info{
        Engine::TypeInfo::Define<AT_AnimationBase, AT_Node>("AT_AnimationBase")
            .Field("m_animationName", &AT_AnimationBase::m_animationName)
            .Field("m_subject", &AT_AnimationBase::m_subject)
            .Field("m_animationLayer", &AT_AnimationBase::m_animationLayer)
            .Field("m_animationLayerOffset", &AT_AnimationBase::m_animationLayerOffset)
            .Field("m_weightMultiplier", &AT_AnimationBase::m_weightMultiplier)
            .Field("_randomTimeStart", &AT_AnimationBase::_randomTimeStart)};
    return info;
}

Engine::AnimationState* AT_AnimationBase::m_animState() const {
    if (!_animStateOwner) return nullptr;
    return _animState.lock().get();
}

void AT_AnimationBase::SetAnimation(std::string animName) {
    m_animationName = std::move(animName);
    Init();
}

void AT_AnimationBase::Awake() {
    if (!m_animationName.empty() && m_subject) Init();
}

void AT_AnimationBase::ChangeActiveAnimation(const std::string&) {
    if (Engine::AnimationState* old = m_animState()) {
        old->enabled = false;
        // Uses the stored name, since m_animationLayer may have changed after the copy was named:
        // AT_Animation::Init takes a new layer for mixing and additive clips.
        _animStateOwner->RemoveClip(m_actualAnimationName);
    }
    // Cleared before the early returns, so a missing name, player or clip leaves no state.
    _animState.reset();
    _animStateOwner = nullptr;
    if (m_animationName.empty()) return;
    m_actualAnimationName = m_animationName + "_" + std::to_string(m_animationLayer);
    Engine::Animation* player = m_subject.get();
    if (!player) return;
    Engine::AnimationClip* clip = player->GetClip(m_animationName);
    if (!clip) return;
    player->AddClip(clip, m_actualAnimationName);
    if (Engine::AnimationState* state = player->GetState(m_actualAnimationName)) {
        _animState = state->weak_from_this();
        _animStateOwner = player;
    }
}
