// Ref<T>: a stored reference to an engine object that reads as null once the object is really destroyed.
#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>

#include "engine/core/Object.h"

namespace Engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : _handle(object ? static_cast<const Object*>(object)->handle() : ObjectHandle{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : _handle(other.handle()) {}

    // The object, or null when absent or destroyed.
    T* get() const {
        static_assert(std::is_base_of_v<Object, T>, "Ref holds engine objects only");
        return static_cast<T*>(Object::Resolve(_handle));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    ObjectHandle handle() const { return _handle; }

    // Identity: two refs are equal when they were made from the same object, whether or not it still lives.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return _handle == other.handle();
    }
    // Null, for an engine object, means absent or destroyed.
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    ObjectHandle _handle;
};

// A ref of a derived type from a ref of its base; null when the object is of another type.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& ref) {
    return Ref<T>(dynamic_cast<T*>(ref.get()));
}

}  // namespace Engine

template <class T>
struct std::hash<Engine::Ref<T>> {
    std::size_t operator()(const Engine::Ref<T>& ref) const noexcept {
        const auto h = ref.handle();
        return std::hash<std::uint64_t>()((std::uint64_t(h.generation) << 32) | h.index);
    }
};
