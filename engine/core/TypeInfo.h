// TypeInfo: the registration table of a component, data asset or record type: its name and base, its fields, its
// message receivers and its remote-callable methods. It is the engine's whole reflection.
#pragma once

#include <any>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Argument.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/Log.h"
#include "engine/core/MessageName.h"
#include "engine/core/Object.h"
#include "engine/core/ValueType.h"

namespace Engine {

class Behaviour;

// The per-frame calls of a behaviour; a type's table says which of them it overrides, so the frame calls only those.
enum class FrameCall : unsigned { FixedUpdate = 1, Update = 2, LateUpdate = 4 };
constexpr unsigned AllFrameCalls = 7;
// The physics calls of a behaviour, made at each fixed step and controller move; told the same way.
enum class PhysicsCall : unsigned {
    TriggerEnter = 1, TriggerStay = 2, TriggerExit = 4,
    CollisionEnter = 8, CollisionStay = 16, CollisionExit = 32,
    ControllerColliderHit = 64
};
constexpr unsigned AllPhysicsCalls = 127;

namespace Detail {

// Finds at compile time which frame calls a behaviour type overrides: naming T::Update finds Behaviour's own only
// when no class between them declares one. A friend of Behaviour, so the protected base methods can be named; a
// name the check cannot reach (an override declared private) counts as an override, so a call is never lost.
struct FrameCallsOf {
    template <class T>
    static constexpr unsigned Of() {
        unsigned calls = 0;
        if constexpr (requires { &T::FixedUpdate; }) {
            if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>)
                calls |= static_cast<unsigned>(FrameCall::FixedUpdate);
        } else {
            calls |= static_cast<unsigned>(FrameCall::FixedUpdate);
        }
        if constexpr (requires { &T::Update; }) {
            if constexpr (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>)
                calls |= static_cast<unsigned>(FrameCall::Update);
        } else {
            calls |= static_cast<unsigned>(FrameCall::Update);
        }
        if constexpr (requires { &T::LateUpdate; }) {
            if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>)
                calls |= static_cast<unsigned>(FrameCall::LateUpdate);
        } else {
            calls |= static_cast<unsigned>(FrameCall::LateUpdate);
        }
        return calls;
    }
    // The same test for the physics calls: named through T, a call is Behaviour's own unless overridden (B is
    // Behaviour, named when T is known and Behaviour complete).
    template <class T, class B = Behaviour>
    static constexpr unsigned PhysicsOf() {
        unsigned calls = 0;
#define ENGINE_PHYSICS_CALL(Name, bit)                                                                       \
    if constexpr (!requires { requires std::is_same_v<decltype(&T::Name), decltype(&B::Name)>; })         \
        calls |= static_cast<unsigned>(PhysicsCall::bit);
        ENGINE_PHYSICS_CALL(OnTriggerEnter, TriggerEnter)
        ENGINE_PHYSICS_CALL(OnTriggerStay, TriggerStay)
        ENGINE_PHYSICS_CALL(OnTriggerExit, TriggerExit)
        ENGINE_PHYSICS_CALL(OnCollisionEnter, CollisionEnter)
        ENGINE_PHYSICS_CALL(OnCollisionStay, CollisionStay)
        ENGINE_PHYSICS_CALL(OnCollisionExit, CollisionExit)
        ENGINE_PHYSICS_CALL(OnControllerColliderHit, ControllerColliderHit)
#undef ENGINE_PHYSICS_CALL
        return calls;
    }
};

}  // namespace Detail

// Who may call a remote-callable method; the receiver drops calls from anyone else.
enum class CallableBy { Host, Owner, Anyone };

// A named attribute on a field, with numeric arguments (bit widths, ranges and the like).
struct FieldAttribute {
    std::string name;
    std::vector<double> values;
};

// Marks a field as not public, whatever its name.
struct NonPublic {};

struct FieldInfo {
    std::string name;
    bool isPublic = true;
    const ValueType* type = nullptr;
    std::vector<FieldAttribute> attributes;
    // The field's storage inside an object (engine objects) or a record of the declaring type.
    std::function<void*(Object*)> addressInObject;
    std::function<void*(void*)> addressInRecord;

    const FieldAttribute* FindAttribute(std::string_view attributeName) const;
};

// A receiver's method and how to call it: the member pointer kept in place and one plain function that calls it, so
// a send makes a single indirect call.
class MessageCall {
public:
    using Caller = void (*)(const void* method, Object* object, const Argument& argument);

    template <class M>
    void Bind(M method, Caller caller) {
        static_assert(std::is_member_function_pointer_v<M> && sizeof(M) <= sizeof(_method));
        std::memcpy(_method, &method, sizeof(M));
        _caller = caller;
    }
    void operator()(Object* object, const Argument& argument) const { _caller(_method, object, argument); }

private:
    alignas(void*) unsigned char _method[2 * sizeof(void*)] = {};
    Caller _caller = nullptr;
};

struct MessageInfo {
    std::string name;
    int nameId = 0;  // InternMessageName(name)
    bool hasParameter = false;
    std::string parameterType;  // for error lines
    bool (*accepts)(const Argument&) = nullptr;
    // The argument table of the one carried type the receiver surely takes (null: no argument), so a send that
    // carries it skips the accepts call; a receiver that needs accepts' own test keeps Detail::NoExactArgument.
    const Detail::ArgumentOps* exactArgument = &Detail::NoExactArgument;
    MessageCall invoke;
};

// Bounds what a peer may pass for one parameter of a remote-callable method, by position: a number must lie in
// [min, max], and so must a text's byte count and each component of a vector or rotation. The receiver drops a call
// outside the bounds before the method runs.
struct RemoteRange {
    int parameter = 0;
    double min = 0;
    double max = 0;
};

struct RemoteInfo {
    std::string name;
    CallableBy callableBy = CallableBy::Anyone;
    std::vector<const ValueType*> parameters;
    std::vector<RemoteRange> ranges;
    // Calls the method with one value per parameter, each of the parameter's exact type.
    std::function<void(Object*, const std::vector<std::any>&)> invoke;
};

class TypeInfo {
public:
    template <class T>
    class Builder;

    template <class T, class Base = void>
    static Builder<T> Define(std::string name);

    const std::string& name() const { return _name; }
    std::type_index type() const { return _type; }
    const TypeInfo* base() const { return _base; }
    bool isObject() const { return _createObject != nullptr || _isObjectType; }
    // Whether CreateObject makes one: false for abstract and record types.
    bool isCreatable() const { return _createObject != nullptr; }

    // Own entries, in registration order.
    const std::vector<FieldInfo>& fields() const { return _fields; }
    const std::vector<MessageInfo>& messages() const { return _messages; }
    const std::vector<RemoteInfo>& remotes() const { return _remotes; }

    // Every field, the base's first, then the type's own.
    std::vector<const FieldInfo*> AllFields() const;
    // The same list, gathered once per type (again after the registry changes) for the paths that read or copy
    // every object: valid until the next type is registered.
    const std::vector<const FieldInfo*>& FieldList() const;
    const FieldInfo* FindField(std::string_view fieldName) const;
    // The type's own receiver of that name, else its base's.
    const MessageInfo* FindMessage(std::string_view messageName) const;
    // The same, given the name's id: one index into a table by id, built on the first look-up.
    const MessageInfo* FindMessage(int nameId) const {
        if (!_messageIndex.built) BuildMessageIndex();
        const auto slot = static_cast<std::size_t>(static_cast<unsigned>(nameId));  // NoMessageName is past the end
        return slot < _messageIndex.byId.size() ? _messageIndex.byId[slot] : nullptr;
    }
    const MessageInfo* FindMessage(const MessageName& messageName) const { return FindMessage(messageName.id()); }
    // Every remote-callable method, the type's own before its base's: this order is the wire index.
    std::vector<const RemoteInfo*> AllRemotes() const;

    // Whether this type is the other or derives from it, by the numbers of the type tree when both are numbered.
    bool IsA(const TypeInfo& other) const;

    // The type tree's numbering: registered tables and their bases in pre-order, so a table's descendants (itself
    // included) hold the numbers [treeIndex, treeIndex + treeSize). Zero for a table that is neither registered nor
    // a base of a registered one. Renumbered on the first use after more tables are registered.
    unsigned treeIndex() const;
    unsigned treeSize() const;
    // Whether the object is of this type as the language sees it (a dynamic_cast), whatever the tables say: what the
    // tables' bases are held to. False for record types.
    bool IsInstance(const Object& object) const { return _isInstance && _isInstance(object); }

    // Which frame calls (FrameCall bits) a behaviour type overrides, itself or through its bases; every call for a
    // type that is not a behaviour's.
    unsigned frameCalls() const { return _frameCalls; }
    // Which physics calls (PhysicsCall bits) it overrides, likewise.
    unsigned physicsCalls() const { return _physicsCalls; }

    // A fresh default-constructed object of this type; null for abstract or record types.
    std::unique_ptr<Object> CreateObject() const { return _createObject ? _createObject() : nullptr; }

    // The registry, filled by RegisterTypes().
    static void Register(const TypeInfo& info);
    static const TypeInfo* Find(std::type_index type);
    static const TypeInfo* Find(std::string_view typeName);
    // The table of an object's own (most derived) type; null when that type is not registered.
    static const TypeInfo* Of(const Object& object);
    // Changes whenever a table is registered, so a cached look-up knows when to look again.
    static unsigned registryVersion();

    static void RegisterEnum(EnumInfo info);
    // The enumerations the type's table registers (those it owns or stores in its fields), its own only.
    const std::vector<EnumInfo>& enums() const { return _enums; }
    // Every registered table, in no set order.
    static std::vector<const TypeInfo*> Registered();

    // Numbers the tree again if tables were registered since it was last numbered.
    static void EnsureTree();

protected:
    TypeInfo(std::string name, std::type_index type) : _name(std::move(name)), _type(type) {}

    std::string _name;
    std::type_index _type;
    const TypeInfo* _base = nullptr;
    mutable unsigned _treeIndex = 0;
    mutable unsigned _treeSize = 0;
    bool (*_isInstance)(const Object&) = nullptr;
    bool _isObjectType = false;
    unsigned _frameCalls = AllFrameCalls;
    unsigned _physicsCalls = AllPhysicsCalls;
    std::unique_ptr<Object> (*_createObject)() = nullptr;
    std::vector<FieldInfo> _fields;
    std::vector<MessageInfo> _messages;
    std::vector<RemoteInfo> _remotes;
    std::vector<EnumInfo> _enums;

private:
    static void NumberTree();
    // Each name id's receiver, the type's own else its base's; null past the last. It points into the tables'
    // receiver lists, so a copy of a table (the builder's, into the type's static) builds its own again.
    struct MessageIndex {
        MessageIndex() = default;
        MessageIndex(const MessageIndex&) {}
        MessageIndex& operator=(const MessageIndex&) {
            byId.clear();
            built = false;
            return *this;
        }
        std::vector<const MessageInfo*> byId;
        bool built = false;
    };
    void BuildMessageIndex() const;
    mutable MessageIndex _messageIndex;
};

template <class T>
class TypeInfo::Builder : public TypeInfo {
public:
    Builder(std::string name) : TypeInfo(std::move(name), typeid(T)) {}

    template <class C, class V, class... Attributes>
    Builder& Field(std::string fieldName, V C::*member, Attributes... attributes) {
        static_assert(std::is_base_of_v<C, T>, "the field belongs to another type");
        FieldInfo f;
        f.isPublic = fieldName.empty() || fieldName[0] != '_';
        f.name = std::move(fieldName);
        f.type = &ValueTypeOf<V>();
        (AddAttribute(f, attributes), ...);
        if constexpr (std::is_base_of_v<Object, T>)
            f.addressInObject = [member](Object* o) -> void* { return &(static_cast<T*>(o)->*member); };
        f.addressInRecord = [member](void* r) -> void* { return &(static_cast<T*>(r)->*member); };
        _fields.push_back(std::move(f));
        return *this;
    }

    template <class C, class R>
    Builder& Message(std::string messageName, R (C::*method)()) {
        static_assert(std::is_base_of_v<Object, T> && std::is_base_of_v<C, T>);
        MessageInfo m;
        m.name = std::move(messageName);
        m.nameId = InternMessageName(m.name);
        m.accepts = [](const Argument&) { return true; };
        m.exactArgument = nullptr;
        m.invoke.Bind(method, [](const void* stored, Object* o, const Argument&) {
            R (C::*call)();
            std::memcpy(&call, stored, sizeof call);
            (static_cast<T*>(o)->*call)();
        });
        _messages.push_back(std::move(m));
        _messageIndex = {};
        return *this;
    }

    template <class C, class R, class P>
    Builder& Message(std::string messageName, R (C::*method)(P)) {
        static_assert(std::is_base_of_v<Object, T> && std::is_base_of_v<C, T>);
        MessageInfo m;
        m.name = std::move(messageName);
        m.nameId = InternMessageName(m.name);
        m.hasParameter = true;
        m.parameterType = typeid(std::decay_t<P>).name();
        m.accepts = [](const Argument& a) { return a.template Accepts<P>(); };
        m.exactArgument = Argument::ExactTable<P>();
        m.invoke.Bind(method, [](const void* stored, Object* o, const Argument& a) {
            R (C::*call)(P);
            std::memcpy(&call, stored, sizeof call);
            (static_cast<T*>(o)->*call)(a.template As<P>());
        });
        _messages.push_back(std::move(m));
        _messageIndex = {};
        return *this;
    }

    template <class C, class R, class... P>
    Builder& Remote(std::string methodName, R (C::*method)(P...), CallableBy callableBy,
                    std::vector<RemoteRange> ranges = {}) {
        static_assert(std::is_base_of_v<Object, T> && std::is_base_of_v<C, T>);
        RemoteInfo r;
        r.name = std::move(methodName);
        r.callableBy = callableBy;
        r.parameters = {&ValueTypeOf<std::decay_t<P>>()...};
        for (const RemoteRange& range : ranges) {
            if (range.parameter < 0 || range.parameter >= static_cast<int>(sizeof...(P)) || range.min > range.max) {
                Debug::LogError("Remote " + r.name + " of " + _name + ": bad range for parameter " +
                                std::to_string(range.parameter));
                continue;
            }
            r.ranges.push_back(range);
        }
        r.invoke = [method](Object* o, const std::vector<std::any>& args) {
            Invoke(static_cast<T*>(o), method, args, std::index_sequence_for<P...>{});
        };
        _remotes.push_back(std::move(r));
        return *this;
    }

    // An enumeration the type owns or stores in its fields: registering the type registers it too (once, however
    // many tables name it), so the type alone is enough for its data files and texts.
    Builder& Enum(EnumInfo info) {
        _enums.push_back(std::move(info));
        return *this;
    }
    // An enumeration that several types store, described once beside its declaration by a DescribeEnum(E) found
    // through the enumeration's namespace.
    template <class E>
    Builder& Enum() {
        static_assert(std::is_enum_v<E>);
        return Enum(DescribeEnum(E{}));
    }

private:
    template <class A>
    static void AddAttribute(FieldInfo& f, const A& attribute) {
        if constexpr (std::is_same_v<A, NonPublic>) f.isPublic = false;
        else f.attributes.push_back(attribute);
    }

    template <class C, class R, class... P, std::size_t... I>
    static void Invoke(T* o, R (C::*method)(P...), const std::vector<std::any>& args, std::index_sequence<I...>) {
        if (args.size() != sizeof...(P)) return;
        (o->*method)(std::any_cast<std::decay_t<P>>(args[I])...);
    }
};

template <class T, class Base>
TypeInfo::Builder<T> TypeInfo::Define(std::string name) {
    Builder<T> b(std::move(name));
    if constexpr (!std::is_void_v<Base>) {
        static_assert(std::is_base_of_v<Base, T>, "the base must be a base of the type");
        b._base = &Base::Type();
    }
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        b._frameCalls = Detail::FrameCallsOf::Of<T>();
        b._physicsCalls = Detail::FrameCallsOf::PhysicsOf<T>();
        // A base's override (one the name lookup above cannot see past, such as a using-declaration) counts too.
        if constexpr (std::is_base_of_v<Behaviour, Base>) {
            b._frameCalls |= b._base->_frameCalls;
            b._physicsCalls |= b._base->_physicsCalls;
        }
    }
    if constexpr (std::is_base_of_v<Object, T>) {
        b._isObjectType = true;
        b._isInstance = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            b._createObject = []() -> std::unique_ptr<Object> { return std::make_unique<T>(); };
    }
    return b;
}

// Adds a type's table, and the enumerations it, its bases and the records its fields hold name, to the registry; a
// folder's RegisterTypes() calls it once per type.
template <class T>
void RegisterType() {
    TypeInfo::Register(T::Type());
}

}  // namespace Engine
