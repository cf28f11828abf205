// Child slots, the container's weight step and the propagation of requests.
#include "animation/AT_ContainerNode.h"

#include <algorithm>

#include "animation/AnimationTree.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/TypeInfoBaseOnly.h"
#include "framework/DebugUtils.h"

// Holds the graph's links from parent to child and moves two things along them: weights go down
// one level per update, and requests go down, up or both ways. Changes to the slots go together
// with SetParent, which makes the former container forget the node, and they raise the shared edit
// count that tells a tree its view of the graph is out of date.
const Engine::TypeInfo& AT_ContainerNode::Type() {
    static const Engine::BaseOnlyType<AT_ContainerNode> info{
        Engine::TypeInfo::Define<AT_ContainerNode, AT_Node>("AT_ContainerNode")
            .Field("m_children", &AT_ContainerNode::m_children)
            .Field("m_unassignedChildren", &AT_ContainerNode::m_unassignedChildren)
            .Field("m_expandable", &AT_ContainerNode::m_expandable)};
    return info;
}

const Engine::TypeInfo& AT_OutputNode::Type() {
    static const auto info = Engine::TypeInfo::Define<AT_OutputNode, AT_ContainerNode>("AT_OutputNode");
    return info;
}

const Engine::TypeInfo& AT_OutputBasedContainer::Type() {
    static const Engine::BaseOnlyType<AT_OutputBasedContainer> info{
        Engine::TypeInfo::Define<AT_OutputBasedContainer, AT_ContainerNode>("AT_OutputBasedContainer")};
    return info;
}

// The slot has to exist up front, because InsertChild refuses an index outside the present slots.
AT_OutputNode::AT_OutputNode() {
    NodeType = AT_NodeType::kOutput;
    m_children.resize(1);
    m_expandable = false;
}

void AT_ContainerNode::AddChild(AT_Node* node, bool unassigned) {
    if (!node) {
        DebugUtils::LogWarning("AT_ContainerNode: Tried to add null node as child");
        return;
    }
    if (node == this) {
        DebugUtils::LogWarning("AT_Node: Failed to parent node because node and parent are the same node");
        return;
    }
    // If the node is already a child here, this call empties its slot or drops its unassigned
    // entry before the search below, so it is appended again: slots A, B with A added anew become
    // empty, B, A. The duplicate warning is left for a node that is listed here while its parent
    // link points elsewhere.
    node->SetParent(this);
    GraphEdited();
    auto& list = unassigned ? m_unassignedChildren : m_children;
    if (std::find(list.begin(), list.end(), Engine::Ref<AT_Node>(node)) != list.end()) {
        DebugUtils::LogWarning(unassigned ? "AT_ContainerNode: Failed to add unassigned child because node is already "
                                            "a unassigned child"
                                          : "AT_ContainerNode: Failed to add child because node is already a child");
        return;
    }
    list.emplace_back(node);
}

void AT_ContainerNode::RemoveChild(AT_Node* node) {
    GraphEdited();
    const Engine::Ref<AT_Node> ref(node);
    // Slots are emptied, not erased, because a slot's index can carry meaning: AT_Blend places
    // children by index, so removing B from A, B, C must leave C at position 1.
    for (auto& slot : m_children)
        if (slot == ref) slot = nullptr;
    std::erase(m_unassignedChildren, ref);
}

void AT_ContainerNode::InsertChild(AT_Node* node, int index) {
    if (index < 0 || index >= static_cast<int>(m_children.size())) {
        DebugUtils::LogWarning("AT_ContainerNode: Failed to insert child because slot ", index, " does not exist");
        return;
    }
    // Re-parent first: leaving a former slot of this container must not empty the new one.
    if (node && node != this) node->SetParent(this);
    GraphEdited();
    m_children[index] = node;
}

void AT_ContainerNode::SendRequest(AnimationRequest request, bool sendToChildren, bool sendUpwards) {
    // Children are called with sendUpwards off, otherwise each would send the request straight
    // back here. The index loop also stays valid if a handler adds slots, which could invalidate
    // iterators.
    if (sendToChildren)
        for (std::size_t i = 0; i < m_children.size(); ++i)
            if (auto* child = Engine::ComponentCast<AT_ContainerNode>(m_children[i].get()))
                child->SendRequest(request, true, false);
    if (!sendUpwards) return;
    if (AT_ContainerNode* parent = _parent.get()) {
        // With sendToChildren set, the parent's downward pass includes this container too, so a
        // request can arrive in this subtree more than once.
        parent->SendRequest(request, sendToChildren, true);
    } else if (AnimationTree* tree = m_ParentTree.get()) {
        tree->SendExternalRequest(request);
    }
}

void AT_ContainerNode::UpdateAnimation(float) {
    // The child multiplies this by its own local weight: 0.5 here and a local weight of 0.4 give
    // the child an actual weight of 0.2.
    const float weight = m_actualBlendWeight;
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (AT_Node* child = m_children[i].get()) child->SetParentBlendWeight(weight);
}
