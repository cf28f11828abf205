// AT_Factory: makes a graph node on a scene object of its own, unassigned in its container.
#pragma once

#include <string>

#include "animation/AT_ContainerNode.h"
#include "engine/core/SceneObject.h"

class AnimationTree;

class AT_Factory {
public:
    // A non-empty name gets one blank appended ("Transition" names the object "Transition ").
    template <class T>
    static T* CreateNode(std::string nodeName, AT_ContainerNode* parent, AnimationTree* tree) {
        static_assert(std::is_base_of_v<AT_Node, T>);
        Engine::SceneObject* object = Engine::SceneObject::Create("");
        T* node = object->AddComponent<T>();
        if (!nodeName.empty()) nodeName += ' ';
        node->ParentTree(tree);
        object->name(std::move(nodeName));
        if (parent) parent->AddChild(node, true);
        return node;
    }
};
