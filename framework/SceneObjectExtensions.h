// SceneObjectExtensions: helpers on scene objects: layers over a subtree, components of ancestors, interface lookups.
#pragma once

#include <type_traits>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

// An interface here is an abstract class that is no engine object; components implement it alongside their base.
template <class T>
concept InterfaceType = std::is_class_v<T> && std::is_abstract_v<T> && !std::is_base_of_v<Engine::Object, T>;

class SceneObjectExtensions {
public:
    // The object first, then each child's whole subtree in child order.
    static void SetLayerRecursively(Engine::SceneObject* go, int layer);

    // The nearest ancestor's first T; the object itself is never searched.
    template <class T>
    static T* GetComponentInParents(const Engine::SceneObject* go) {
        if (!go) return nullptr;
        for (const Engine::Transform* t = go->transform()->parent(); t; t = t->parent())
            if (T* found = t->sceneObject()->template GetComponent<T>()) return found;
        return nullptr;
    }

    // Every T of every ancestor, the nearest ancestor's first; the object itself is not searched.
    template <class T>
    static std::vector<T*> GetComponentsInParents(const Engine::SceneObject* go) {
        std::vector<T*> found;
        if (!go) return found;
        for (const Engine::Transform* t = go->transform()->parent(); t; t = t->parent())
            for (T* component : t->sceneObject()->template GetComponents<T>())
                found.push_back(component);
        return found;
    }

    // The object's behaviours that implement T, in component order. Asking for a type that is not an interface
    // does not compile.
    template <class T>
    static std::vector<T*> GetInterfaces(const Engine::SceneObject* gObj) {
        static_assert(InterfaceType<T>, "Specified type is not an interface!");
        return Implementers<T>(gObj ? gObj->GetComponents<Engine::Behaviour>() : std::vector<Engine::Behaviour*>{});
    }
    // The same over the object and its active descendants.
    template <class T>
    static std::vector<T*> GetInterfacesInChildren(const Engine::SceneObject* gObj) {
        static_assert(InterfaceType<T>, "Specified type is not an interface!");
        return Implementers<T>(gObj ? gObj->GetComponentsInChildren<Engine::Behaviour>()
                                    : std::vector<Engine::Behaviour*>{});
    }
    template <class T>
    static T* GetInterface(const Engine::SceneObject* gObj) {
        static_assert(InterfaceType<T>, "Specified type is not an interface!");
        auto found = GetInterfaces<T>(gObj);
        return found.empty() ? nullptr : found.front();
    }
    template <class T>
    static T* GetInterfaceInChildren(const Engine::SceneObject* gObj) {
        static_assert(InterfaceType<T>, "Specified type is not an interface!");
        auto found = GetInterfacesInChildren<T>(gObj);
        return found.empty() ? nullptr : found.front();
    }

private:
    template <class T>
    static std::vector<T*> Implementers(const std::vector<Engine::Behaviour*>& behaviours) {
        std::vector<T*> found;
        for (Engine::Behaviour* behaviour : behaviours)
            if (auto* implementer = dynamic_cast<T*>(behaviour)) found.push_back(implementer);
        return found;
    }
};
