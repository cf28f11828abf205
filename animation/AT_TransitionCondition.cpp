// The condition kinds: how each is processed, met and reset.
#include "animation/AT_TransitionCondition.h"

#include "animation/AnimationRandom.h"
#include "animation/ControlVariable.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"

// Reduces each kind of condition to m_conditionMet, which a transition reads right after calling
// Process. Requests set it from outside through SendRequest, while the other kinds work it out in
// Process. Request and probability conditions hold their result until ResetCondition, a timer
// clears its own on the next Process, and a comparison is worked out afresh each time. A
// transition skips Process for conditions behind an unmet one, so those keep their last result.
const Engine::TypeInfo& AT_TransitionCondition::Type() {
    using Kind = AT_TransitionCondition::ConditionType;
    static const auto info =
        Engine::TypeInfo::Define<AT_TransitionCondition, Engine::Behaviour>("AT_TransitionCondition")
            .Enum(Engine::EnumInfo::Define<Kind>("AT_TransitionCondition.ConditionType")
                      .Value("kRequest", Kind::kRequest)
                      .Value("kProbability", Kind::kProbability)
                      .Value("kTimed", Kind::kTimed)
                      .Value("kMath", Kind::kMath)
                      .Value("kAnimationLoop", Kind::kAnimationLoop))
            .Field("m_conditionType", &AT_TransitionCondition::m_conditionType)
            .Field("m_conditionMet", &AT_TransitionCondition::m_conditionMet)
            .Field("debug", &AT_TransitionCondition::debug)
            .Field("m_resetWhenFromStateNotCurrent", &AT_TransitionCondition::m_resetWhenFromStateNotCurrent);
    return info;
}

const Engine::TypeInfo& AT_RequestCondition::Type() {
    static const auto info = Engine::TypeInfo::Define<AT_RequestCondition, AT_TransitionCondition>("AT_RequestCondition")
                                 .Field("m_request", &AT_RequestCondition::m_request);
    return info;
}

// The request text is registered separately, as the base's m_request. Writing _animationName
// through its field bypasses animationName(value), which derives the request from the name.
const Engine::TypeInfo& AT_AnimLoopCondition::Type() {
    static const auto info = Engine::TypeInfo::Define<AT_AnimLoopCondition, AT_RequestCondition>("AT_AnimLoopCondition")
                                 .Field("_animationName", &AT_AnimLoopCondition::_animationName);
    return info;
}

const Engine::TypeInfo& AT_ProbabilityCondition::Type() {
    static const auto info =
        Engine::TypeInfo::Define<AT_ProbabilityCondition, AT_TransitionCondition>("AT_ProbabilityCondition")
            .Field("m_probability", &AT_ProbabilityCondition::m_probability);
    return info;
}

const Engine::TypeInfo& AT_TimedCondition::Type() {
    static const auto info = Engine::TypeInfo::Define<AT_TimedCondition, AT_TransitionCondition>("AT_TimedCondition")
                                 .Field("m_targetTime", &AT_TimedCondition::m_targetTime)
                                 .Field("m_passedTime", &AT_TimedCondition::m_passedTime);
    return info;
}

const Engine::TypeInfo& AT_MathCondition::Type() {
    using Operator = AT_MathCondition::ConditionOperator;
    static const auto info = Engine::TypeInfo::Define<AT_MathCondition, AT_TransitionCondition>("AT_MathCondition")
                                 .Enum(Engine::EnumInfo::Define<Operator>("AT_MathCondition.ConditionOperator")
                                           .Value("kGreaterThan", Operator::kGreaterThan)
                                           .Value("kGreaterThanOrEqualTo", Operator::kGreaterThanOrEqualTo)
                                           .Value("kLessThan", Operator::kLessThan)
                                           .Value("kLessThanOrEqualTo", Operator::kLessThanOrEqualTo)
                                           .Value("kEqualTo", Operator::kEqualTo))
                                 .Field("m_controlVariable", &AT_MathCondition::m_controlVariable)
                                 .Field("m_opeator", &AT_MathCondition::m_opeator)
                                 .Field("m_constant", &AT_MathCondition::m_constant);
    return info;
}

void AT_TransitionCondition::ResetCondition() {
    if (debug) DebugUtils::Log("reset condition");
    m_conditionMet = false;
}

void AT_RequestCondition::SendRequest(AnimationRequest request) {
    if (!_resolved) _resolved = AnimationRequest(m_request);
    if (debug) DebugUtils::Log("request received: ", request.name(), " - desired: ", m_request);
    // Another request leaves the flag alone, so a match that came earlier still holds.
    if (request != *_resolved) return;
    if (debug) DebugUtils::Log("condition met");
    m_conditionMet = true;
}

void AT_ProbabilityCondition::Process(float) {
    // The flag is only ever set here, so the chance adds up: at 0.25 per update it is 0.4375 after
    // two. The chance is per update and not per second, so a higher update rate meets it sooner. A
    // number is drawn even when the condition is already met.
    if (AnimationRandom::value() < m_probability) m_conditionMet = true;
}

void AT_TimedCondition::Process(float timeDelta) {
    // The result is cleared one call late so that the transition can see it first. With a target
    // of 1 and steps of 0.4, the time runs 0.4, 0.8, 1.2 and the condition is met; the next call
    // starts again at 0.4, and the extra 0.2 is not carried over. To fire, a transition needs its
    // other conditions met during that same update.
    if (m_conditionMet) {
        m_passedTime = 0;
        m_conditionMet = false;
    }
    m_passedTime += timeDelta;
    if (m_passedTime >= m_targetTime) m_conditionMet = true;
}

void AT_TimedCondition::ResetCondition() {
    AT_TransitionCondition::ResetCondition();
    // Without this, a timer reset partway would keep its elapsed time and be met too early in the
    // next round.
    m_passedTime = 0;
}

void AT_MathCondition::Process(float) {
    const ControlVariable* variable = m_controlVariable.get();
    // Without a variable the last result stands, which is unmet to begin with.
    if (!variable) return;
    const float value = variable->Value();
    // Assigned both ways, so the condition becomes unmet again as soon as the value no longer
    // fits.
    switch (m_opeator) {
        case ConditionOperator::kGreaterThan: m_conditionMet = value > m_constant; break;
        case ConditionOperator::kGreaterThanOrEqualTo: m_conditionMet = value >= m_constant; break;
        case ConditionOperator::kLessThan: m_conditionMet = value < m_constant; break;
        case ConditionOperator::kLessThanOrEqualTo: m_conditionMet = value <= m_constant; break;
        // Exact float equality, suited to values that are set rather than accumulated: adding 0.1f
        // ten times does not give exactly 1.
        case ConditionOperator::kEqualTo: m_conditionMet = value == m_constant; break;
    }
}
