// The clip node: making its clip copy and its per-tick bookkeeping of time, speed, weight, ends and events.
//
// The player's own playback is off, so a copy's time moves only when this node (or the tree's speed
// synchronisation) sets it. The time is stored unwrapped: the update where a looping clip passes its length keeps
// the time beyond it and reports the end, and the next update, wrapped below the stored progress, reports it again.
#include "animation/AT_Animation.h"

#include <cmath>

#include "animation/AT_ContainerNode.h"
#include "animation/AnimationTree.h"
#include "animation/ControlVariable.h"
#include "engine/core/Random.h"
#include "engine/core/TypeInfo.h"

const Engine::TypeInfo& AT_Animation::Type() {
    static const auto info = Engine::TypeInfo::Define<AT_Animation, AT_AnimationBase>("AT_Animation")
                                 .Enum<Engine::WrapMode>()
                                 .Enum<Engine::AnimationBlendMode>()
                                 .Field("m_wrapMode", &AT_Animation::m_wrapMode)
                                 .Field("m_syncAnimation", &AT_Animation::m_syncAnimation)
                                 .Field("m_syncAnimationLayer", &AT_Animation::m_syncAnimationLayer)
                                 .Field("m_blendMode", &AT_Animation::m_blendMode)
                                 .Field("m_mixTransform", &AT_Animation::m_mixTransform)
                                 .Field("m_animTimeControlled", &AT_Animation::m_animTimeControlled)
                                 .Field("m_animTimeControlVar", &AT_Animation::m_animTimeControlVar)
                                 .Field("m_timePosition", &AT_Animation::m_timePosition)
                                 .Field("m_sendAnimationLoopRequest", &AT_Animation::m_sendAnimationLoopRequest)
                                 .Field("m_allowRequestToPropagate", &AT_Animation::m_allowRequestToPropagate)
                                 .Field("animSpeedControlled", &AT_Animation::animSpeedControlled)
                                 .Field("speedFactor", &AT_Animation::speedFactor)
                                 .Field("m_animSpeedControlVar", &AT_Animation::m_animSpeedControlVar);
    return info;
}

void AT_Animation::Init() {
    parentBlendWeight(0);
    AnimationTree* tree = m_ParentTree.get();
    if (Engine::AnimationState* old = m_animState(); old && m_syncAnimation && tree)
        tree->RemoveSyncedAnimation(m_syncAnimationLayer, old);
    ChangeActiveAnimation(m_animationName);
    Engine::AnimationState* state = m_animState();
    if (state && m_syncAnimation && tree) tree->AddSyncedAnimation(m_syncAnimationLayer, state, this);
    if (!state) return;

    if (Engine::Transform* mix = m_mixTransform.get()) state->AddMixingTransform(mix, true);
    if (m_mixTransform || m_blendMode == Engine::AnimationBlendMode::Additive)
        m_animationLayer = m_animationLayerCounter++;
    state->layer = m_animationLayer + m_animationLayerOffset;

    state->wrapMode = m_wrapMode;
    state->time = 0;
    if (_randomTimeStart) state->normalizedTime(Engine::Random::value());
    state->blendMode = m_blendMode;
    if (state->wrapMode == Engine::WrapMode::ClampForever) state->time = state->length();

    if (tree)
        if (AnimationEventController* controller = tree->animEventController.get()) {
            const auto* events = controller->GetEventsForClip(m_animationName);
            _hasEvents = events != nullptr;
            _events = events ? *events : AnimationEventController::EventList{};
        }
}

void AT_Animation::UpdateAnimation(float timeDelta) {
    Engine::AnimationState* s = m_animState();
    if (!s) return;
    const float length = s->length();
    const bool holdAtEnd = s->wrapMode == Engine::WrapMode::ClampForever;
    float progress = 0;

    if (!(m_actualBlendWeight > 0)) {
        s->enabled = false;
        m_timeProgress = 0;
        m_hitAnimEnd = false;
    } else {
        if (!(holdAtEnd && m_hitAnimEnd)) {
            m_hitAnimEnd = false;
            if (!holdAtEnd && !s->enabled && !m_syncAnimation) {
                s->time = 0;
                m_timeProgress = 0;
            }
            s->enabled = true;
            // A clip of no length holds at time 0: there is nothing to wrap and no end to report.
            float t = 0;
            if (length > 0) {
                t = std::fmod(s->time, length) + s->speed * timeDelta;
                if (t < m_timeProgress || t >= length) {
                    if (holdAtEnd) t = length;
                    m_hitAnimEnd = true;
                    if (m_sendAnimationLoopRequest)
                        if (AT_ContainerNode* parent = _parent.get())
                            parent->SendRequest(LoopRequest(), m_allowRequestToPropagate, true);
                }
                if (holdAtEnd && t > length) t = length;
            }
            m_timeProgress = t;

            if (m_syncAnimation) {
                m_timePosition = s->normalizedTime();
                // The sync multiplies the speed factor in, so a speed variable must reach it here too.
                if (animSpeedControlled)
                    if (ControlVariable* var = m_animSpeedControlVar.get()) speedFactor = var->Value();
            } else if (m_animTimeControlled) {
                s->speed = 0;
                if (ControlVariable* var = m_animTimeControlVar.get()) {
                    s->normalizedTime(var->NormalizedValue());
                } else {
                    m_timePosition = Engine::Clamp01(m_timePosition);
                    s->normalizedTime(m_timePosition);
                }
                m_timeProgress = s->time;
            } else if (animSpeedControlled) {
                if (ControlVariable* var = m_animSpeedControlVar.get()) speedFactor = var->Value();
                s->speed = speedFactor;
            } else {
                s->speed = 1;
            }
        }
        CheckForAnimationEvents(s->time, m_timeProgress);
        progress = m_timeProgress;
        s = m_animState();  // an event's receiver may have re-made the copy
        if (!s) return;
    }
    s->time = progress;
    m_timeProgress = s->time;
    s->weight = m_actualBlendWeight * m_weightMultiplier;
}

void AT_Animation::SetTimeProgress(float time) {
    m_timeProgress = time;
    if (Engine::AnimationState* s = m_animState()) s->time = time;
}

void AT_Animation::CheckForAnimationEvents(float lastTime, float nextTime) {
    if (!_hasEvents) return;
    // After a wrap the lower bound goes below zero, so the events from the clip's start fire.
    const float lower = lastTime > nextTime ? -lastTime : lastTime;
    // By index, holding each event: a receiver may re-make this node's list.
    for (std::size_t i = 0; i < _events.size(); ++i) {
        const std::shared_ptr<AnimationEventController::AddedAnimationEvent> event = _events[i];
        if (event && event->eventTime >= lower && event->eventTime < nextTime) event->FireEvent();
    }
}

AnimationRequest AT_Animation::LoopRequest() {
    if (_loopRequestFor != m_animationName) {
        _loopRequestFor = m_animationName;
        _loopRequest = AnimationRequest("animLoop_" + m_animationName);
    }
    return _loopRequest;
}
