// State machines: activating states, adding transitions, requests to transitions, and the per-tick choice.
#include "animation/AT_StateMachine.h"

#include <algorithm>

#include "animation/AT_Factory.h"
#include "animation/AT_StateTransition.h"
#include "animation/AnimationRandom.h"
#include "animation/AnimationTree.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

// Plays child states by moving their local weights. Each update steps the container, then
// processes the transitions; if none is firing, one of the ready ones is triggered and its fade
// starts to move on the next update. Transitions live in m_transitions, apart from the children,
// so requests and updates are passed to them separately. Start and the out-of-play branch of the
// update both return the machine to its start-up state.
const Engine::TypeInfo& AT_StateMachine::Type() {
    static const auto info = Engine::TypeInfo::Define<AT_StateMachine, AT_State>("AT_StateMachine")
                                 .Field("m_startUpState", &AT_StateMachine::m_startUpState)
                                 .Field("m_transitionsParent", &AT_StateMachine::m_transitionsParent)
                                 .Field("m_transitions", &AT_StateMachine::m_transitions);
    return info;
}

const Engine::TypeInfo& AT_BlendStateMachine::Type() {
    static const auto info = Engine::TypeInfo::Define<AT_BlendStateMachine, AT_StateMachine>("AT_BlendStateMachine");
    return info;
}

void AT_StateMachine::SetStateActive(AT_State* state) {
    // A null state, or one that is not among the children, leaves all child states at weight 0.
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (auto* child = Engine::ComponentCast<AT_State>(m_children[i].get()))
            child->SetLocalBlendWeight(child == state ? 1 : 0);
}

void AT_StateMachine::SetToFirstState() {
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (auto* child = Engine::ComponentCast<AT_State>(m_children[i].get())) {
            SetStateActive(child);
            return;
        }
}

AT_StateTransition* AT_StateMachine::AddTransition(AT_State* fromState, AT_State* toState) {
    auto* transition = AT_Factory::CreateNode<AT_StateTransition>("Transition", this, m_ParentTree.get());
    // A transition belongs in m_transitions. Left among the children, it would also be treated as
    // one by the container step, so any slot it was given on creation is removed.
    RemoveChild(transition);
    Engine::SceneObject* holder = m_transitionsParent.get();
    transition->sceneObject()->transform()->SetParent(holder ? holder->transform() : nullptr, false);
    transition->NodeType = AT_NodeType::kTransition;
    transition->m_fromState = fromState;
    transition->m_toState = toState;
    GraphEdited();
    m_transitions.emplace_back(transition);
    return transition;
}

void AT_StateMachine::RemoveTransition(AT_StateTransition* trans) {
    GraphEdited();
    auto it = std::find(m_transitions.begin(), m_transitions.end(), Engine::Ref<AT_StateTransition>(trans));
    if (it != m_transitions.end()) m_transitions.erase(it);
}

void AT_StateMachine::RemoveChild(AT_Node* node) {
    GraphEdited();
    const Engine::Ref<AT_Node> ref(node);
    if (auto it = std::find(m_children.begin(), m_children.end(), ref); it != m_children.end()) m_children.erase(it);
    if (auto it = std::find(m_unassignedChildren.begin(), m_unassignedChildren.end(), ref);
        it != m_unassignedChildren.end())
        m_unassignedChildren.erase(it);
}

void AT_StateMachine::SendRequest(AnimationRequest request, bool sendToChildren, bool sendUpwards) {
    AT_ContainerNode::SendRequest(request, sendToChildren, sendUpwards);
    // Each transition decides for itself whether to take the request: it drops it while its
    // from-state has no weight.
    for (std::size_t i = 0; i < m_transitions.size(); ++i)
        if (AT_StateTransition* transition = m_transitions[i].get()) transition->SendRequest(request);
}

void AT_StateMachine::UpdateAnimation(float timeDelta) {
    AT_ContainerNode::UpdateAnimation(timeDelta);
    // Repeated on each update while the machine has no weight, so that it comes back into play
    // from the start-up state rather than from where it was left. Without a start-up state the
    // child weights stay as they are.
    if (!Current() && !Transitioning()) {
        if (AT_State* startUp = m_startUpState.get()) SetStateActive(startUp);
        for (std::size_t i = 0; i < m_transitions.size(); ++i)
            if (AT_StateTransition* transition = m_transitions[i].get()) transition->ResetConditions(false);
    }
    bool firing = false;
    _ready.clear();
    // No early exit: Process both advances a running fade and evaluates conditions, so each
    // transition needs its call even when another is already firing.
    for (std::size_t i = 0; i < m_transitions.size(); ++i) {
        AT_StateTransition* transition = m_transitions[i].get();
        if (!transition) continue;
        if (transition->Process(timeDelta)) _ready.push_back(transition);
        // Read after Process, so a fade that has just completed no longer blocks the choice below.
        firing = firing || transition->Firing();
    }
    // Ready transitions are not queued during a fade; their readiness is worked out afresh on the
    // next update.
    if (firing || _ready.empty()) return;
    // The root's pick is drawn from the game's shared sequence, as it always was; an inner machine's comes from the
    // graphs' own stream, so a graph that gains inner machines leaves the game's sequence as it was.
    const AnimationTree* tree = m_ParentTree.get();
    const int count = static_cast<int>(_ready.size());
    // The pick indexes _ready, so it must stay below count: with 3 ready it is 0, 1 or 2. A number
    // is drawn even when just one is ready.
    const int pick = tree && tree->Root() == this ? Engine::Random::Range(0, count) : AnimationRandom::Range(0, count);
    _ready[pick]->Trigger();
}

void AT_StateMachine::Start() {
    AT_Node::Start();
    if (AT_State* startUp = m_startUpState.get()) SetStateActive(startUp);
}
