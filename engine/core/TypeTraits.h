// Small traits the registration table and messages use to tell refs, shared records and arrays apart.
#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Ref.h"

namespace Engine::Detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Type = T;
};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using Type = T;
};

// A shared_ptr to a record type derived from Base.
template <class T, class Base>
struct IsSharedPtrTo : std::false_type {};
template <class T, class Base>
struct IsSharedPtrTo<std::shared_ptr<T>, Base> : std::bool_constant<std::is_base_of_v<Base, T>> {};

template <class V>
struct IsVector : std::false_type {};

template <class V>
struct IsVector<std::vector<V>> : std::true_type {
    using Element = V;
};

}  // namespace Engine::Detail
