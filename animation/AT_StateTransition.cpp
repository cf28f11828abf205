// Transitions: readiness, the cross-fade and its requests, condition resets and the condition list.
#include "animation/AT_StateTransition.h"

#include <algorithm>

#include "animation/AT_State.h"
#include "animation/AT_TransitionCondition.h"
#include "animation/AnimationTree.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"

// Cross-fades from m_fromState to m_toState. The machine calls Process on each update; while the
// from-state is current, the conditions are evaluated and the result is returned as readiness. The
// machine may answer with Trigger, which starts the fade, and later Process calls then move
// m_progress from 0 to 1 and write both states' local weights. A completed fade resets all
// conditions. The remaining methods edit the condition list, whose order matters because
// evaluation stops at the first unmet condition.
const Engine::TypeInfo& AT_StateTransition::Type() {
    static const auto info = Engine::TypeInfo::Define<AT_StateTransition, AT_Node>("AT_StateTransition")
                                 .Field("m_startConnection", &AT_StateTransition::m_startConnection)
                                 .Field("m_endConnection", &AT_StateTransition::m_endConnection)
                                 .Field("m_transitionTime", &AT_StateTransition::m_transitionTime)
                                 .Field("m_fromState", &AT_StateTransition::m_fromState)
                                 .Field("m_toState", &AT_StateTransition::m_toState)
                                 .Field("fireRequestOnTransitionEnd", &AT_StateTransition::fireRequestOnTransitionEnd)
                                 .Field("transitionEndRequest", &AT_StateTransition::transitionEndRequest)
                                 .Field("fireRequestOnTransitionStart", &AT_StateTransition::fireRequestOnTransitionStart)
                                 .Field("transitionStartRequest", &AT_StateTransition::transitionStartRequest)
                                 .Field("m_conditions", &AT_StateTransition::m_conditions);
    return info;
}

AT_StateTransition::AT_StateTransition(AT_State* fromState, AT_State* toState)
    : m_fromState(fromState), m_toState(toState) {
    NodeType = AT_NodeType::kTransition;
}

bool AT_StateTransition::Process(float timeDelta) {
    AT_State* from = m_fromState.get();
    if (!from) return false;
    if (from->Current()) {
        _valid = AreConditionsMet(timeDelta);
        // Reaches the whole list, including conditions that the evaluation stopped short of.
        PostProcess(timeDelta);
    } else {
        // The from-state is fading or out of play. With some weight left, the conditions that ask
        // for it are cleared; with none, a fade still running is abandoned.
        if (from->ActualBlendWeight() > 0) ResetConditions(false);
        else m_firing = false;
        _valid = false;
    }
    if (from->ActualBlendWeight() > 0 && m_firing) {
        // A fade of no length (or a negative one) completes at once rather than dividing by it.
        if (m_transitionTime > 0) m_progress = Engine::Clamp01(m_progress + timeDelta / m_transitionTime);
        else m_progress = 1;
        // The negated comparison also catches NaN, for which m_progress < 0 would be false.
        if (!(m_progress >= 0)) m_progress = 0;
        // The two weights add up to 1. With a transition time of 0.5 and a step of 0.1, progress
        // rises by 0.2, so the first step gives 0.8 and 0.2.
        from->SetLocalBlendWeight(1 - m_progress);
        if (AT_State* to = m_toState.get()) to->SetLocalBlendWeight(m_progress);
        if (m_progress >= 1) {
            if (fireRequestOnTransitionEnd) SendToTree(transitionEndRequest);
            m_progress = 0;
            // A fade without length can finish in the same call that found the conditions met;
            // clearing this keeps the finished transition from being reported as ready.
            _valid = false;
            m_firing = false;
            // Forced, so conditions that keep their result during the fade also start unmet the
            // next time.
            ResetConditions(true);
        }
    } else {
        // Progress rests at 0 whenever no fade runs, which is why Trigger does not have to reset
        // it.
        m_progress = 0;
    }
    return _valid;
}

void AT_StateTransition::Trigger() {
    m_firing = true;
    if (fireRequestOnTransitionStart) SendToTree(transitionStartRequest);
}

void AT_StateTransition::SendToTree(const std::string& request) {
    if (AnimationTree* tree = m_ParentTree.get()) tree->SendExternalRequest(request);
}

// Conditions are joined by "and", in list order, and those after the first unmet one are not
// processed. A timer placed behind a request therefore counts only while that request is met. An
// empty list counts as met, so such a transition is ready whenever its from-state is current.
bool AT_StateTransition::AreConditionsMet(float timeDelta) {
    for (std::size_t i = 0; i < m_conditions.size(); ++i) {
        AT_TransitionCondition* condition = m_conditions[i].get();
        if (!condition) continue;
        condition->Process(timeDelta);
        if (!condition->IsConditionMet()) return false;
    }
    return true;
}

void AT_StateTransition::PostProcess(float timeDelta) {
    for (std::size_t i = 0; i < m_conditions.size(); ++i)
        if (AT_TransitionCondition* condition = m_conditions[i].get()) condition->PostProcess(timeDelta);
}

void AT_StateTransition::ResetConditions(bool force) {
    for (std::size_t i = 0; i < m_conditions.size(); ++i) {
        AT_TransitionCondition* condition = m_conditions[i].get();
        if (!condition || !(force || condition->m_resetWhenFromStateNotCurrent)) continue;
        if (condition->debug) DebugUtils::Log(force, " - ", condition->m_resetWhenFromStateNotCurrent);
        condition->ResetCondition();
    }
}

void AT_StateTransition::SendRequest(AnimationRequest request) {
    const AT_State* from = m_fromState.get();
    // A request that comes while the from-state has no weight is dropped, not kept for later.
    if (!from || !(from->ActualBlendWeight() > 0)) return;
    for (std::size_t i = 0; i < m_conditions.size(); ++i)
        if (auto* condition = Engine::ComponentCast<AT_RequestCondition>(m_conditions[i].get()))
            condition->SendRequest(request);
}

void AT_StateTransition::AddCondition(AT_TransitionCondition* condition) {
    GraphEdited();
    m_conditions.emplace_back(condition);
}

void AT_StateTransition::RemoveCondition(AT_TransitionCondition* condition) {
    GraphEdited();
    auto it = std::find(m_conditions.begin(), m_conditions.end(), Engine::Ref<AT_TransitionCondition>(condition));
    if (it != m_conditions.end()) m_conditions.erase(it);
}

void AT_StateTransition::MoveCondition(AT_TransitionCondition* condition, int by) {
    GraphEdited();
    auto it = std::find(m_conditions.begin(), m_conditions.end(), Engine::Ref<AT_TransitionCondition>(condition));
    if (it == m_conditions.end()) return;
    const int count = static_cast<int>(m_conditions.size());
    // The index is the place in the finished list, held within its ends. In A, B, C, moving A by 1
    // gives B, A, C, and moving C by 1 changes nothing.
    const int index = std::clamp(static_cast<int>(it - m_conditions.begin()) + by, 0, count - 1);
    m_conditions.erase(it);
    m_conditions.insert(m_conditions.begin() + std::min(index, count - 1), Engine::Ref<AT_TransitionCondition>(condition));
}

void AT_StateTransition::MoveConditionUp(AT_TransitionCondition* condition) {
    MoveCondition(condition, -1);
}

void AT_StateTransition::MoveConditionDown(AT_TransitionCondition* condition) {
    MoveCondition(condition, 1);
}

void AT_StateTransition::ReplaceCondition(AT_TransitionCondition* oldCond, AT_TransitionCondition* newCond) {
    GraphEdited();
    auto it = std::find(m_conditions.begin(), m_conditions.end(), Engine::Ref<AT_TransitionCondition>(oldCond));
    if (it == m_conditions.end()) return;
    // Inserting before the old condition gives the new one its place in the order. The insert
    // invalidates the iterator, so RemoveCondition searches again.
    m_conditions.insert(it, Engine::Ref<AT_TransitionCondition>(newCond));
    RemoveCondition(oldCond);
}
