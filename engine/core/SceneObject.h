// SceneObject: a named object in a scene with a tag, a layer, an active flag, a transform and components in order.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace Engine {

struct MessageInfo;

namespace Detail {

// A component type that look-ups can answer by the type tree: it has a table of its own kind (whether the table is
// really its own is checked when the range is taken) and a plain downcast from Component reaches it. Interfaces,
// virtual bases and classes with no table go by dynamic_cast.
template <class T>
concept TreeLookUp = std::is_base_of_v<Component, T> && requires(Component* c) {
    { std::remove_cv_t<T>::Type() } -> std::same_as<const TypeInfo&>;
    static_cast<T*>(c);
};

template <class T>
struct TypeRangeCache {
    static inline unsigned version = ~0u;
    static inline TypeRange range;
};

// Tells whether a component is a T. A registered T against a component of a registered type is an integer test on
// the tree's numbers; anything else (an unregistered T or component type) asks dynamic_cast, so the answer is always
// the one dynamic_cast gives.
template <class T>
class ComponentMatch {
public:
    ComponentMatch() {
        if constexpr (TreeLookUp<T>) {
            using Cache = TypeRangeCache<std::remove_cv_t<T>>;
            if (Cache::version != typeRegistryVersion) {
                Cache::range = RangeOfType(std::remove_cv_t<T>::Type(), typeid(T));
                Cache::version = typeRegistryVersion;
            }
            _range = Cache::range;
        }
    }
    // The type tree's numbers of T and its descendants; empty when T is not answered by the tree.
    TypeRange range() const { return _range; }
    T* operator()(Component* c) const {
        if constexpr (TreeLookUp<T>) {
            if (_range.count)
                if (const unsigned index = c->typeTreeIndex())
                    return index - _range.first < _range.count ? static_cast<T*>(c) : nullptr;
        }
        return dynamic_cast<T*>(c);
    }

private:
    TypeRange _range;
};

}  // namespace Detail

// The component as a T, or null: the answer dynamic_cast gives, found by the type tree's numbers where both types
// are registered. For hot paths that sort components by kind (a graph's nodes, a list of mixed parts).
template <class T>
T* ComponentCast(Component* component) {
    return component ? Detail::ComponentMatch<T>()(component) : nullptr;
}
template <class T>
const T* ComponentCast(const Component* component) {
    return ComponentCast<const T>(const_cast<Component*>(component));
}

class SceneObject final : public Object {
public:
    ~SceneObject() override;

    // Makes a new active object at the world origin, a root of the active scene; the engine owns it until it is
    // destroyed.
    static SceneObject* Create(std::string name = "New Object");
    // Makes an inactive template in the asset store: never updated nor found, only copied.
    static SceneObject* CreateTemplate(std::string name);

    const std::string& tag() const { return _tag; }
    void tag(std::string value) { _tag = std::move(value); }
    bool CompareTag(std::string_view value) const { return _tag == value; }
    int layer() const { return _layer; }
    void layer(int value) { _layer = value; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const;
    void SetActive(bool value);

    Transform* transform() const { return _transform; }
    Scene scene() const { return Scene{_scene}; }
    bool isTemplate() const;

    // Adds a component; on an active object its Awake and OnEnable run inside the call.
    template <class T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>();
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    // Adds a component made elsewhere (a copy, a scene file); returns it.
    Component* AddComponent(std::unique_ptr<Component> component);

    const std::vector<Component*>& components() const { return _components; }

    template <class T>
    T* GetComponent() const {
        const Detail::ComponentMatch<T> match;
        for (Component* c : _components)
            if (auto* t = match(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        const Detail::ComponentMatch<T> match;
        std::vector<T*> found;
        for (Component* c : _components)
            if (auto* t = match(c)) found.push_back(t);
        return found;
    }
    // This object's first, then its descendants' depth first; active objects only unless asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : _transform->children())
            if (auto* t = child->sceneObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(found, Detail::ComponentMatch<T>(), includeInactive);
        return found;
    }
    // This object's first, then its ancestors'.
    template <class T>
    T* GetComponentInParent() const {
        const Detail::ComponentMatch<T> match;
        for (const SceneObject* o = this; o; o = o->parentObject())
            if (o->activeInHierarchy())
                for (Component* c : o->_components)
                    if (auto* t = match(c)) return t;
        return nullptr;
    }

    // Messages by method name: skip inactive objects, reach disabled components. A call site names its message
    // with Msg<"OnDeath">, resolved once; a name from data (an animation event, a button) goes by its text.
    void SendMessage(const MessageName& name, const Argument& argument = {},
                     SendMessageOptions options = SendMessageOptions::RequireReceiver);
    void SendMessage(std::string_view name, const Argument& argument = {},
                     SendMessageOptions options = SendMessageOptions::RequireReceiver);
    // To this object and its active descendants.
    void BroadcastMessage(const MessageName& name, const Argument& argument = {},
                          SendMessageOptions options = SendMessageOptions::RequireReceiver);
    void BroadcastMessage(std::string_view name, const Argument& argument = {},
                          SendMessageOptions options = SendMessageOptions::RequireReceiver);
    // To this object and its ancestors.
    void SendMessageUpwards(const MessageName& name, const Argument& argument = {},
                            SendMessageOptions options = SendMessageOptions::RequireReceiver);
    void SendMessageUpwards(std::string_view name, const Argument& argument = {},
                            SendMessageOptions options = SendMessageOptions::RequireReceiver);
    // To every active object of the loaded scenes, the persistent one included.
    static void SendMessageToAll(const MessageName& name, const Argument& argument = {},
                                 SendMessageOptions options = SendMessageOptions::DontRequireReceiver);
    static void SendMessageToAll(std::string_view name, const Argument& argument = {},
                                 SendMessageOptions options = SendMessageOptions::DontRequireReceiver);

    // The first active object of that name in the loaded scenes, or null.
    static SceneObject* Find(std::string_view name);
    static SceneObject* FindWithTag(std::string_view tag);
    // Every active object with the tag, in creation order.
    static std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag);

    static const TypeInfo& Type();

private:
    friend class World;
    friend class Transform;
    explicit SceneObject(std::string name);
    SceneObject* parentObject() const;
    void Attach(std::unique_ptr<Component> component);
    template <class T>
    void CollectInChildren(std::vector<T*>& found, const Detail::ComponentMatch<T>& match,
                           bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (Component* c : _components)
            if (auto* t = match(c)) found.push_back(t);
        for (Transform* child : _transform->children())
            child->sceneObject()->CollectInChildren(found, match, includeInactive);
    }
    // The sends, given the name's id (NoMessageName for a text nobody interned) and its text for error lines.
    void SendMessageById(int nameId, std::string_view name, const Argument& argument, SendMessageOptions options);
    void BroadcastMessageById(int nameId, std::string_view name, const Argument& argument, SendMessageOptions options);
    void SendMessageUpwardsById(int nameId, std::string_view name, const Argument& argument,
                                SendMessageOptions options);
    static void SendMessageToAllById(int nameId, std::string_view name, const Argument& argument,
                                     SendMessageOptions options);

    // The receivers of each message name sent to this object, found on its first send and kept until a component
    // is added or removed or more types are registered: a later send is a look-up and its calls. Messages reach
    // disabled components too, so enabling one changes nothing here. A lone receiver sits in its name's entry;
    // several are a run of _receivers, in component order. A name nobody here answers keeps an empty entry.
    struct ReceiverCall {
        Component* component;
        const MessageInfo* receiver;
        ObjectHandle handle;  // the component's, to see whether an earlier receiver freed it
    };
    struct ReceiverEntry {
        int nameId;
        std::uint32_t count;
        std::uint32_t first;  // in _receivers, when there are several
        ReceiverCall lone;    // when there is one
    };
    void ForgetReceivers() {
        _receiverEntries.clear();
        _receivers.clear();
    }

    std::size_t _slot = 0;  // index in the world's object list
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    int _scene = 0;
    Transform* _transform = nullptr;
    std::vector<Component*> _components;  // the first is the transform
    std::vector<std::unique_ptr<Component>> _owned;
    std::vector<ReceiverEntry> _receiverEntries;
    std::vector<ReceiverCall> _receivers;
    unsigned _receiverTypes = ~0u;  // the type registry's version the entries were found under
};

template <class T>
T* Component::GetComponent() const {
    return _sceneObject->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _sceneObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return _sceneObject->GetComponentInParent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return _sceneObject->GetComponents<T>();
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return _sceneObject->GetComponentsInChildren<T>(includeInactive);
}

// Copies a scene object with its children and components; the copy is named as the original + " (Clone)", made a
// root of the active scene (or a child of the parent) and woken inside the call.
SceneObject* Instantiate(const SceneObject* original);
SceneObject* Instantiate(const SceneObject* original, const Vector3& position, const Quaternion& rotation,
                         Transform* parent = nullptr);
SceneObject* Instantiate(const SceneObject* original, Transform* parent, bool worldPositionStays = false);
// Copies the component's whole object and returns the copy's matching component.
template <class T>
T* Instantiate(const T* original, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr) {
    static_assert(std::is_base_of_v<Component, T>);
    const SceneObject* source = original->sceneObject();
    SceneObject* copy = Instantiate(source, position, rotation, parent);
    if (!copy) return nullptr;
    const auto& from = source->components();
    for (std::size_t i = 0; i < from.size() && i < copy->components().size(); ++i)
        if (from[i] == original) return Detail::ComponentMatch<T>()(copy->components()[i]);
    return nullptr;
}

// Every component of the loaded scenes (the persistent one included) in creation order of their objects;
// components of inactive objects only when asked.
std::vector<Component*> AllSceneComponents(bool includeInactive);

// The components of the loaded scenes whose own type is in the type tree's range (every one when the range is
// empty, and those of unregistered types), in AllSceneComponents's order; in proportion to their number.
std::vector<Component*> SceneComponentsInTypeRange(Detail::TypeRange range, bool includeInactive);

// Every component of the type (base types included) on active objects of the loaded scenes, in creation order of
// their objects. Costs in proportion to the components of the type (and of unregistered types), not to the world.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    const Detail::ComponentMatch<T> match;
    std::vector<T*> found;
    for (Component* c : SceneComponentsInTypeRange(match.range(), includeInactive))
        if (auto* t = match(c)) found.push_back(t);
    return found;
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

}  // namespace Engine
