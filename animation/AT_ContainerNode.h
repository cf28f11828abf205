// AT_ContainerNode: a node with ordered child slots (empty slots keep their place) that hands its actual weight down
// to its children and passes requests along the graph; with its plain kinds AT_OutputNode and
// AT_OutputBasedContainer.
#pragma once

#include <string>
#include <vector>

#include "animation/AT_Node.h"
#include "animation/AnimationRequest.h"

class AT_ContainerNode : public AT_Node {
public:
    const std::vector<Engine::Ref<AT_Node>>& Children() const { return m_children; }
    std::vector<Engine::Ref<AT_Node>>& Children_Writable() {
        GraphEdited();
        return m_children;
    }
    const std::vector<Engine::Ref<AT_Node>>& UnassignedChildren() const { return m_unassignedChildren; }
    std::vector<Engine::Ref<AT_Node>>& UnassignedChildren_Writable() { return m_unassignedChildren; }
    bool Expandable() const { return m_expandable; }
    void Expandable(bool value) { m_expandable = value; }

    // Re-parents the node here, then appends it to the unassigned children or as a new last slot.
    virtual void AddChild(AT_Node* node, bool unassigned);
    // Empties every slot holding the node (the slots stay) and drops it from the unassigned children.
    virtual void RemoveChild(AT_Node* node);
    // Re-parents the node here and puts it in slot index; an index outside the slots is refused.
    void InsertChild(AT_Node* node, int index);

    void SendRequest(const std::string& request) { SendRequest(AnimationRequest(request), true, true); }
    void SendRequest(const std::string& request, bool sendToChildren, bool sendUpwards) {
        SendRequest(AnimationRequest(request), sendToChildren, sendUpwards);
    }
    // Down to the container children (each passes it on down), then up to the parent with the same flag, or at the
    // top to the tree's request delegate.
    virtual void SendRequest(AnimationRequest request, bool sendToChildren, bool sendUpwards);

    // Each non-empty slot gets this container's actual weight as its parent weight.
    void UpdateAnimation(float timeDelta) override;

    static const Engine::TypeInfo& Type();

protected:
    std::vector<Engine::Ref<AT_Node>> m_children;
    std::vector<Engine::Ref<AT_Node>> m_unassignedChildren;
    bool m_expandable = true;
};

// A container of one slot.
class AT_OutputNode : public AT_ContainerNode {
public:
    AT_OutputNode();
    static const Engine::TypeInfo& Type();
};

class AT_OutputBasedContainer : public AT_ContainerNode {
public:
    static const Engine::TypeInfo& Type();
};
