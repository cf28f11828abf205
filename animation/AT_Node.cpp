// The node base: the weight rule, re-parenting and registration with the tree.
#include "animation/AT_Node.h"

#include <cmath>

#include "animation/AT_ContainerNode.h"
#include "animation/AnimationTree.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/TypeInfoBaseOnly.h"
#include "framework/DebugUtils.h"

namespace {

// Keeping both factors in 0..1 keeps their product there too: 1.5 becomes 1 and -0.2 becomes 0.
float ClampWeight(float weight) {
    if (!(weight > 0)) return 0;  // not a number reads 0
    return weight > 1 ? 1 : weight;
}

}  // namespace

const Engine::TypeInfo& AT_Node::Type() {
    static const Engine::BaseOnlyType<AT_Node> info{
        Engine::TypeInfo::Define<AT_Node, Engine::Behaviour>("AT_Node")
            .Enum(Engine::EnumInfo::Define<AT_NodeType>("AT_NodeType")
                      .Value("kRoot", AT_NodeType::kRoot)
                      .Value("kOutput", AT_NodeType::kOutput)
                      .Value("kBlend", AT_NodeType::kBlend)
                      .Value("kAnimation", AT_NodeType::kAnimation)
                      .Value("kAnimationState", AT_NodeType::kAnimationState)
                      .Value("kBlendGraph", AT_NodeType::kBlendGraph)
                      .Value("kCustom", AT_NodeType::kCustom)
                      .Value("kStateMachine", AT_NodeType::kStateMachine)
                      .Value("kTransition", AT_NodeType::kTransition)
                      .Value("kBlendContainer", AT_NodeType::kBlendContainer)
                      .Value("kAdditiveBlend", AT_NodeType::kAdditiveBlend)
                      .Value("kBlendStateMachine", AT_NodeType::kBlendStateMachine)
                      .Value("kPose", AT_NodeType::kPose))
            .Field("NodeType", &AT_Node::NodeType)
            .Field("m_ParentTree", &AT_Node::m_ParentTree)
            .Field("Parent", &AT_Node::_parent)};
    return info;
}

void AT_Node::parentBlendWeight(float weight) {
    // Compares the unclamped argument with the clamped stored value. Skipping an equal one loses
    // nothing, as the product was recomputed when that value was stored; 1.5 over a stored 1
    // passes the test but is clamped to 1 again.
    if (weight == m_parentBlendWeight) return;
    m_parentBlendWeight = ClampWeight(weight);
    RecalculateGlobalBlendWeight();
}

void AT_Node::localBlendWeight(float weight) {
    if (weight == m_localBlendWeight) return;
    m_localBlendWeight = ClampWeight(weight);
    RecalculateGlobalBlendWeight();
}

AnimationTree* AT_Node::ParentTree() const {
    return m_ParentTree.get();
}

void AT_Node::ParentTree(AnimationTree* tree) {
    m_ParentTree = tree;
}

AT_ContainerNode* AT_Node::Parent() const {
    return _parent.get();
}

void AT_Node::IsDirty(bool value) {
    _isDirty = value;
    // Only the mark travels to the tree. Clearing one node leaves the tree marked, since other
    // nodes may still be dirty.
    if (value)
        if (AnimationTree* tree = m_ParentTree.get()) tree->IsDirty(true);
}

void AT_Node::SetParent(AT_ContainerNode* node) {
    if (node == this) {
        DebugUtils::LogWarning("AT_Node: Failed to parent node because node and parent are the same node");
        return;
    }
    GraphEdited();
    // Must run before the caller fills a slot: AddChild and InsertChild call SetParent first, so
    // this removal cannot empty the slot they are about to write. SetParent itself enters the node
    // in no child list of the new container.
    if (AT_ContainerNode* former = _parent.get()) former->RemoveChild(this);
    _parent = node;
    sceneObject()->transform()->SetParent(node ? node->sceneObject()->transform() : nullptr, false);
}

void AT_Node::Start() {
    // ParentTree only stores the reference, so the tree has to be set before this step for the
    // node to be registered with it.
    if (AnimationTree* tree = m_ParentTree.get()) tree->RegisterNode(this);
}

void AT_Node::OnDestroy() {
    // Counted as an edit so that a tree comparing graphEdits does not go on relying on a reachable
    // set that included this node.
    GraphEdited();
    if (AnimationTree* tree = m_ParentTree.get()) tree->DeregisterNode(this);
}
