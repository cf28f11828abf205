// AT_StateTransition: a cross-fade from one state of a machine to another, ready when its from-state is current and
// its conditions hold.
#pragma once

#include <string>
#include <vector>

#include "animation/AnimationRequest.h"
#include "animation/AT_Node.h"
#include "engine/math/Math.h"

class AT_State;
class AT_TransitionCondition;

class AT_StateTransition : public AT_Node {
public:
    AT_StateTransition() { NodeType = AT_NodeType::kTransition; }
    AT_StateTransition(AT_State* fromState, AT_State* toState);

    Engine::Vector2 m_startConnection{0.0f};
    Engine::Vector2 m_endConnection{0.0f};
    float m_transitionTime = 1;  // seconds; 0 or less completes at the first step
    Engine::Ref<AT_State> m_fromState;
    Engine::Ref<AT_State> m_toState;
    bool fireRequestOnTransitionEnd = false;
    std::string transitionEndRequest;
    bool fireRequestOnTransitionStart = false;
    std::string transitionStartRequest;
    std::vector<Engine::Ref<AT_TransitionCondition>> m_conditions;

    float Progress() const { return m_progress; }
    bool Firing() const { return m_firing; }
    bool valid() const { return _valid; }

    // Evaluates the conditions while the from-state is current and moves a running cross-fade; true when ready.
    bool Process(float timeDelta);
    void Trigger();
    void ResetConditions(bool force);
    // To the request conditions, while the from-state has weight.
    void SendRequest(AnimationRequest request);

    void AddCondition(AT_TransitionCondition* condition);
    void RemoveCondition(AT_TransitionCondition* condition);
    void MoveConditionUp(AT_TransitionCondition* condition);
    void MoveConditionDown(AT_TransitionCondition* condition);
    void ReplaceCondition(AT_TransitionCondition* oldCond, AT_TransitionCondition* newCond);

    static const Engine::TypeInfo& Type();

private:
    bool AreConditionsMet(float timeDelta);
    void PostProcess(float timeDelta);
    void MoveCondition(AT_TransitionCondition* condition, int by);
    void SendToTree(const std::string& request);

    float m_progress = 0;
    bool _valid = false;
    bool m_firing = false;
};
