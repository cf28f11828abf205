// Component: a part of a scene object. Behaviour adds the enabled flag and the lifecycle calls.
#pragma once

#include <cstddef>
#include <new>
#include <typeinfo>
#include <string>
#include <vector>

#include "engine/core/Argument.h"
#include "engine/core/MessageName.h"
#include "engine/core/Object.h"

namespace Engine {

class SceneObject;
class Transform;
class TypeInfo;

namespace Detail {
// Moves whenever a type table is registered (TypeInfo::registryVersion()).
inline unsigned typeRegistryVersion = 0;

// The type tree's numbers of a registered type and its descendants: [first, first + count); empty when the type is
// not numbered, or when the table given is not the type's own (a class that inherits its base's Type()).
struct TypeRange {
    unsigned first = 0;
    unsigned count = 0;
};
TypeRange RangeOfType(const TypeInfo& info, const std::type_info& type);
}  // namespace Detail

enum class SendMessageOptions { DontRequireReceiver, RequireReceiver };

class Component : public Object {
public:
    SceneObject* sceneObject() const { return _sceneObject; }
    Transform* transform() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Messages to this component's object: a name resolved once (Msg<"OnDeath">) or one from data by its text.
    void SendMessage(const MessageName& name, const Argument& argument = {},
                     SendMessageOptions options = SendMessageOptions::RequireReceiver) const;
    void SendMessage(std::string_view name, const Argument& argument = {},
                     SendMessageOptions options = SendMessageOptions::RequireReceiver) const;
    void BroadcastMessage(const MessageName& name, const Argument& argument = {},
                          SendMessageOptions options = SendMessageOptions::RequireReceiver) const;
    void BroadcastMessage(std::string_view name, const Argument& argument = {},
                          SendMessageOptions options = SendMessageOptions::RequireReceiver) const;
    void SendMessageUpwards(const MessageName& name, const Argument& argument = {},
                            SendMessageOptions options = SendMessageOptions::RequireReceiver) const;
    void SendMessageUpwards(std::string_view name, const Argument& argument = {},
                            SendMessageOptions options = SendMessageOptions::RequireReceiver) const;

    static const TypeInfo& Type();

    // Components of one size are carved from shared blocks, in the order they are made, so the frame's calls walk
    // memory close to in order rather than all over the heap; behaviours have blocks of their own, so transforms
    // do not sit between them. Freed places are reused; blocks are kept.
    static void* operator new(std::size_t size);
    static void operator delete(void* pointer, std::size_t size) noexcept;
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* pointer, std::size_t size, std::align_val_t alignment) noexcept;

    // The registration table of this component's own type (null when it is not registered), looked up once and
    // again only after more types are registered.
    const TypeInfo* typeInfo() const {
        return _typeVersion == Detail::typeRegistryVersion ? _typeInfo : LookUpTypeInfo();
    }

    // This component's own type's number in the type tree (TypeInfo::treeIndex()), zero when that type is not
    // registered: what a look-up by type compares.
    unsigned typeTreeIndex() const {
        if (_typeVersion != Detail::typeRegistryVersion) LookUpTypeInfo();
        return _typeTree;
    }

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class World;
    friend class Behaviour;
    const TypeInfo* LookUpTypeInfo() const;
    // First, so they share the object's first bytes with its going flag: the frame's check before each call reads
    // one cache line. The last two are a behaviour's.
    bool _awoken = false;
    bool _live = false;  // OnEnable called and OnDisable not yet
    bool _started = false;
    SceneObject* _sceneObject = nullptr;
    mutable const TypeInfo* _typeInfo = nullptr;
    mutable unsigned _typeVersion = ~0u;
    mutable unsigned _typeTree = 0;
    // Its place in the world's list of components of its own type (World::ComponentsInTypeRange).
    const TypeInfo* _byTypeKey = nullptr;
    std::uint32_t _byTypeSlot = ~std::uint32_t{0};
};

}  // namespace Engine
