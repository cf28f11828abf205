// AT_Node: the base of every animation graph node: its three weights, its tree, its container, and the node tags.
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Rect.h"

namespace Engine {
class TypeInfo;
}

class AnimationTree;
class AT_ContainerNode;

// Tags a node for the editing tool and the scene data; nothing at run time reads it.
enum class AT_NodeType : int {
    kRoot = 0,
    kOutput = 1,
    kBlend = 2,
    kAnimation = 3,
    kAnimationState = 4,
    kBlendGraph = 5,
    kCustom = 6,
    kStateMachine = 7,
    kTransition = 8,
    kBlendContainer = 9,
    kAdditiveBlend = 10,
    kBlendStateMachine = 11,
    kPose = 12,
};

// The node's box in the editing tool.
struct AT_Node_Editor_Properties {
    Engine::Rect _position{50, 50, 200, 60};

    const Engine::Rect& Position() const { return _position; }
    void Position(const Engine::Rect& value) { _position = value; }
};

// Weights: a parent weight handed down by the container, a local weight set by the node's own logic, and the actual
// weight, their product. Writing a weight equal to the stored one changes nothing; any other value is clamped to
// 0..1 (not a number counts as 0) and the actual weight follows.
class AT_Node : public Engine::Behaviour {
public:
    AT_Node_Editor_Properties EditorProperties;
    AT_NodeType NodeType = AT_NodeType::kAnimation;

    float parentBlendWeight() const { return m_parentBlendWeight; }
    void parentBlendWeight(float weight);
    float localBlendWeight() const { return m_localBlendWeight; }
    void localBlendWeight(float weight);
    float ActualBlendWeight() const { return m_actualBlendWeight; }

    // Every weight change the graph makes goes through these two.
    virtual void SetParentBlendWeight(float weight) { parentBlendWeight(weight); }
    virtual void SetLocalBlendWeight(float weight) { localBlendWeight(weight); }
    // One tick of the node; timeDelta in seconds.
    virtual void UpdateAnimation(float timeDelta) { (void)timeDelta; }

    AnimationTree* ParentTree() const;
    void ParentTree(AnimationTree* tree);
    AT_ContainerNode* Parent() const;

    // Editing-tool bookkeeping: writing true also marks the owning tree.
    bool IsDirty() const { return _isDirty; }
    void IsDirty(bool value);
    void SetDirty() { IsDirty(true); }

    // Moves the node (and its scene object) under the container, leaving its former one.
    void SetParent(AT_ContainerNode* node);

    // Counts the edits of any graph's shape (children, transitions, conditions, parents, destroyed nodes): a tree
    // that finds the count as it left it knows that what it found reachable still is.
    static std::uint64_t graphEdits() { return _graphEdits; }
    static void GraphEdited() { ++_graphEdits; }

    static const Engine::TypeInfo& Type();

protected:
    void RecalculateGlobalBlendWeight() { m_actualBlendWeight = m_localBlendWeight * m_parentBlendWeight; }
    // The start step: registers with the tree.
    void Start() override;
    void OnDestroy() override;

    float m_parentBlendWeight = 1;
    float m_localBlendWeight = 1;
    float m_actualBlendWeight = 1;
    Engine::Ref<AnimationTree> m_ParentTree;
    Engine::Ref<AT_ContainerNode> _parent;
    bool _isDirty = true;

private:
    friend class AT_ContainerNode;
    static inline std::uint64_t _graphEdits = 0;
};
