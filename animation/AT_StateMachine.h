// AT_StateMachine: a state whose child states play one at a time, changed by transitions that cross-fade them when
// their conditions are met; with AT_BlendStateMachine, which behaves the same.
#pragma once

#include <string>
#include <vector>

#include "animation/AT_State.h"
#include "engine/core/SceneObject.h"

class AT_StateTransition;

class AT_StateMachine : public AT_State {
public:
    AT_StateMachine() { NodeType = AT_NodeType::kStateMachine; }

    Engine::Ref<AT_State> m_startUpState;
    Engine::Ref<Engine::SceneObject> m_transitionsParent;
    std::vector<Engine::Ref<AT_StateTransition>> m_transitions;

    // Local weight 1 for the state, 0 for every other child state.
    void SetStateActive(AT_State* state);
    void SetToFirstState();
    AT_StateTransition* AddTransition(AT_State* fromState, AT_State* toState);
    void RemoveTransition(AT_StateTransition* trans);
    // Removes the node's first slot (later slots move up) and drops it from the unassigned children.
    void RemoveChild(AT_Node* node) override;
    // The container's propagation, then every transition gets the request.
    void SendRequest(AnimationRequest request, bool sendToChildren, bool sendUpwards) override;
    using AT_ContainerNode::SendRequest;
    // The container step; out of play, back to the start-up state with the fading-reset conditions cleared; then
    // every transition is processed and, when none is firing, one ready transition drawn at random fires.
    void UpdateAnimation(float timeDelta) override;

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;

private:
    std::vector<AT_StateTransition*> _ready;  // scratch of one update
};

class AT_BlendStateMachine : public AT_StateMachine {
public:
    AT_BlendStateMachine() {
        NodeType = AT_NodeType::kBlendStateMachine;
        m_stateName = "";
    }
    static const Engine::TypeInfo& Type();
};
