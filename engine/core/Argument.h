// Argument: the optional value a message carries, with the conversions a receiver may ask of it.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeTraits.h"

namespace Engine {

// Base of records with reference meaning that travel in messages, so a receiver declared with a base type
// receives a derived record too.
class SharedRecord {
public:
    virtual ~SharedRecord() = default;
};

namespace Detail {

// How an argument copies, moves, destroys and names what it holds. One table per carried C++ type; a value that
// fits the argument's buffer lives in it, a larger one on the heap with its pointer in the buffer.
struct ArgumentOps {
    const std::type_info& type;
    bool trivial;  // copied by its bytes, nothing to destroy
    void (*copy)(void* to, const void* from);
    void (*move)(void* to, void* from);
    void (*destroy)(void* value);
};

// The table no argument carries: what a receiver holds when only its accepts test can tell.
inline constexpr ArgumentOps NoExactArgument{typeid(void), true, nullptr, nullptr, nullptr};

constexpr std::size_t ArgumentBufferSize = 32;  // a std::string, a rotation, a small record
constexpr std::size_t ArgumentBufferAlign = alignof(std::max_align_t);

// A value held in place must move without throwing, as the argument's own move does not; glm's vectors and
// rotations declare copies that are not noexcept, though nothing in them can throw.
template <class D>
constexpr bool MovesWithoutThrowing = std::is_nothrow_move_constructible_v<D> || std::is_trivially_destructible_v<D>;
template <class D>
constexpr bool FitsTheBuffer() {
    return sizeof(D) <= ArgumentBufferSize && alignof(D) <= ArgumentBufferAlign;
}
template <class D>
constexpr bool StoredInline = FitsTheBuffer<D>() && MovesWithoutThrowing<D>;

template <class D>
struct ArgumentOpsOf {
    static void Copy(void* to, const void* from) {
        if constexpr (StoredInline<D>)
            ::new (to) D(*static_cast<const D*>(from));
        else
            ::new (to) D*(new D(**static_cast<D* const*>(from)));
    }
    static void Move(void* to, void* from) {
        if constexpr (StoredInline<D>) {
            ::new (to) D(std::move(*static_cast<D*>(from)));
            static_cast<D*>(from)->~D();
        } else {
            ::new (to) D*(*static_cast<D**>(from));
        }
    }
    static void Destroy(void* value) {
        if constexpr (StoredInline<D>)
            static_cast<D*>(value)->~D();
        else
            delete *static_cast<D**>(value);
    }
    static constexpr bool trivial = StoredInline<D> && std::is_trivially_copyable_v<D>;
    static inline const ArgumentOps ops{typeid(D), trivial, &Copy, &Move, &Destroy};
};

}  // namespace Detail

class Argument {
public:
    Argument() = default;
    Argument(const char* text) : Argument(std::string(text)) {}
    template <class V, class D = std::decay_t<V>, class = std::enable_if_t<!std::is_same_v<D, Argument>>>
    Argument(V&& value) {
        if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<D>>>) {
            Store<Ref<Object>>(Kind::Object, const_cast<Object*>(static_cast<const Object*>(value)));
        } else if constexpr (Detail::IsRef<D>::value) {
            Store<Ref<Object>>(Kind::Object, value);
        } else if constexpr (Detail::IsSharedPtrTo<D, SharedRecord>::value) {
            Store<std::shared_ptr<SharedRecord>>(Kind::Record, std::forward<V>(value));
        } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
            Store<Ref<Object>>(Kind::Object, nullptr);
        } else {
            Store<D>(Kind::Value, std::forward<V>(value));
        }
    }

    Argument(const Argument& other) : _kind(other._kind), _ops(other._ops) {
        if (!_ops) return;
        if (_ops->trivial)
            std::memcpy(_buffer, other._buffer, sizeof _buffer);
        else
            _ops->copy(_buffer, other._buffer);
    }
    Argument(Argument&& other) noexcept : _kind(other._kind), _ops(other._ops) {
        if (!_ops) return;
        if (_ops->trivial)
            std::memcpy(_buffer, other._buffer, sizeof _buffer);
        else
            _ops->move(_buffer, other._buffer);
        other._kind = Kind::None;
        other._ops = nullptr;
    }
    Argument& operator=(const Argument& other) {
        if (this != &other) {
            Argument copy(other);
            Reset();
            new (this) Argument(std::move(copy));
        }
        return *this;
    }
    Argument& operator=(Argument&& other) noexcept {
        if (this != &other) {
            Reset();
            new (this) Argument(std::move(other));
        }
        return *this;
    }
    ~Argument() { Reset(); }

    bool empty() const { return _kind == Kind::None; }

    // True when a receiver declared with a parameter of type P accepts this argument.
    template <class P>
    bool Accepts() const {
        using D = std::decay_t<P>;
        if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<D>>>) {
            using T = std::remove_cv_t<std::remove_pointer_t<D>>;
            if (_kind != Kind::Object) return false;
            Object* o = object();
            return o == nullptr || dynamic_cast<T*>(o) != nullptr;
        } else if constexpr (Detail::IsRef<D>::value) {
            using T = typename Detail::IsRef<D>::Type;
            if (_kind != Kind::Object) return false;
            Object* o = object();
            return o == nullptr || dynamic_cast<T*>(o) != nullptr;
        } else if constexpr (Detail::IsSharedPtrTo<D, SharedRecord>::value) {
            using T = typename Detail::IsSharedPtr<D>::Type;
            if (_kind != Kind::Record) return false;
            const auto& r = record();
            return !r || dynamic_cast<T*>(r.get()) != nullptr;
        } else {
            return _kind == Kind::Value && Holds<D>();
        }
    }

    // The table of the one carried type that Accepts<P>() takes for certain, so a receiver may compare tables
    // rather than ask; NoExactArgument when the answer needs a look at the value (objects and records).
    template <class P>
    static const Detail::ArgumentOps* ExactTable() {
        using D = std::decay_t<P>;
        if constexpr ((std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<D>>>) ||
                      Detail::IsRef<D>::value || Detail::IsSharedPtrTo<D, SharedRecord>::value)
            return &Detail::NoExactArgument;
        else
            return &Detail::ArgumentOpsOf<D>::ops;
    }
    // The table of what it carries; null when empty.
    const Detail::ArgumentOps* table() const { return _ops; }

    // The argument as P; only valid when Accepts<P>(). A value comes by reference to the one carried.
    template <class P>
    decltype(auto) As() const {
        using D = std::decay_t<P>;
        if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<D>>>) {
            return static_cast<D>(dynamic_cast<D>(object()));
        } else if constexpr (Detail::IsRef<D>::value) {
            return static_cast<D>(RefCast<typename Detail::IsRef<D>::Type>(Ref<Object>(object())));
        } else if constexpr (Detail::IsSharedPtrTo<D, SharedRecord>::value) {
            return static_cast<D>(std::dynamic_pointer_cast<typename Detail::IsSharedPtr<D>::Type>(record()));
        } else {
            return static_cast<const D&>(Value<D>());
        }
    }

    // The carried value's type name, for error lines.
    std::string TypeName() const;

private:
    enum class Kind : unsigned char { None, Object, Record, Value };

    template <class D, class... A>
    void Store(Kind kind, A&&... from) {
        if constexpr (Detail::StoredInline<D>)
            ::new (static_cast<void*>(_buffer)) D(std::forward<A>(from)...);
        else
            ::new (static_cast<void*>(_buffer)) D*(new D(std::forward<A>(from)...));
        _kind = kind;
        _ops = &Detail::ArgumentOpsOf<D>::ops;
    }
    void Reset() noexcept {
        if (_ops && !_ops->trivial) _ops->destroy(_buffer);
        _ops = nullptr;
        _kind = Kind::None;
    }

    // The tables are one per type in a program; the name compare covers a copy of the table made elsewhere.
    template <class D>
    bool Holds() const {
        return _ops == &Detail::ArgumentOpsOf<D>::ops || (_ops && _ops->type == typeid(D));
    }
    template <class D>
    const D& Value() const {
        if constexpr (Detail::StoredInline<D>)
            return *std::launder(reinterpret_cast<const D*>(_buffer));
        else
            return **std::launder(reinterpret_cast<D* const*>(_buffer));
    }
    Object* object() const { return Value<Ref<Object>>().get(); }
    const std::shared_ptr<SharedRecord>& record() const { return Value<std::shared_ptr<SharedRecord>>(); }

    Kind _kind = Kind::None;
    const Detail::ArgumentOps* _ops = nullptr;
    alignas(Detail::ArgumentBufferAlign) unsigned char _buffer[Detail::ArgumentBufferSize];
};

}  // namespace Engine
