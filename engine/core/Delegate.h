// Delegate: a callable that knows what it calls, so two delegates of the same method of the same object (or of the
// same free function) compare equal, as listener removal and the state machine's checks need.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/core/Object.h"

namespace Engine {

template <class Signature>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}

    // A free function.
    Delegate(R (*function)(Args...)) {
        if (!function) return;
        _call = function;
        _kind = Kind::Function;
        StoreBytes(function);
        _methodType = &typeid(function);
    }

    // A method of an object. When the object is an engine object, the delegate does nothing (and returns a
    // default value) once the object is destroyed.
    template <class T, class C>
    Delegate(T* target, R (C::*method)(Args...)) {
        static_assert(std::is_base_of_v<C, T>);
        Bind(target, method);
    }
    template <class T, class C>
    Delegate(const T* target, R (C::*method)(Args...) const) {
        static_assert(std::is_base_of_v<C, T>);
        Bind(target, method);
    }

    // Any other callable (a lambda): equal only to itself and its copies.
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, Delegate> && !std::is_pointer_v<D> &&
                                       std::is_invocable_r_v<R, D&, Args...>>>
    Delegate(F&& callable) : _call(std::forward<F>(callable)), _kind(Kind::Callable), _callableId(NextId()) {}

    R operator()(Args... args) const {
        if (!IsAlive()) {
            if constexpr (std::is_void_v<R>) return;
            else return R{};
        }
        return _call(std::forward<Args>(args)...);
    }

    explicit operator bool() const { return _kind != Kind::None; }
    // False once the bound engine object is destroyed.
    bool IsAlive() const {
        if (_kind == Kind::None) return false;
        return !_targetIsObject || Object::Resolve(_targetHandle) != nullptr;
    }

    // The engine object whose method this calls, while it lives; null for anything else.
    Object* targetObject() const { return _targetIsObject ? Object::Resolve(_targetHandle) : nullptr; }

    bool operator==(const Delegate& other) const {
        if (_kind != other._kind) return false;
        switch (_kind) {
            case Kind::None: return true;
            case Kind::Callable: return _callableId == other._callableId;
            case Kind::Function:
            case Kind::Method:
                return _target == other._target && _targetHandle == other._targetHandle &&
                       _methodType == other._methodType && _methodBytes == other._methodBytes;
        }
        return false;
    }
    bool operator==(std::nullptr_t) const { return _kind == Kind::None; }

private:
    enum class Kind { None, Function, Method, Callable };

    static std::uint64_t NextId() {
        static std::uint64_t next = 0;
        return ++next;
    }

    template <class M>
    void StoreBytes(const M& method) {
        static_assert(sizeof(M) <= sizeof(_methodBytes));
        _methodBytes.fill(0);
        std::memcpy(_methodBytes.data(), &method, sizeof(M));
    }

    template <class T, class M>
    void Bind(T* target, M method) {
        if (!target || !method) return;
        _kind = Kind::Method;
        StoreBytes(method);
        _methodType = &typeid(M);
        if constexpr (std::is_base_of_v<Object, std::remove_cv_t<T>>) {
            // An engine object is known by its handle, so a new object at a freed one's address is another target.
            _targetIsObject = true;
            _targetHandle = static_cast<const Object*>(target)->handle();
        } else {
            _target = static_cast<const void*>(target);
        }
        _call = [target, method](Args... args) -> R { return (target->*method)(std::forward<Args>(args)...); };
    }

    std::function<R(Args...)> _call;
    Kind _kind = Kind::None;
    const void* _target = nullptr;
    ObjectHandle _targetHandle;
    bool _targetIsObject = false;
    const std::type_info* _methodType = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> _methodBytes{};
    std::uint64_t _callableId = 0;
};

}  // namespace Engine
