// Argument: the optional value a message carries, with the conversions a receiver may ask of it.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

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

class Argument {
public:
    Argument() = default;
    Argument(const char* text) : Argument(std::string(text)) {}
    template <class V, class D = std::decay_t<V>, class = std::enable_if_t<!std::is_same_v<D, Argument>>>
    Argument(V&& value) {
        if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<D>>>) {
            _kind = Kind::Object;
            _object = Ref<Object>(const_cast<Object*>(static_cast<const Object*>(value)));
        } else if constexpr (Detail::IsRef<D>::value) {
            _kind = Kind::Object;
            _object = Ref<Object>(value);
        } else if constexpr (Detail::IsSharedPtrTo<D, SharedRecord>::value) {
            _kind = Kind::Record;
            _record = value;
        } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
            _kind = Kind::Object;
        } else {
            _kind = Kind::Value;
            _value = std::forward<V>(value);
        }
    }

    bool empty() const { return _kind == Kind::None; }

    // True when a receiver declared with a parameter of type P accepts this argument.
    template <class P>
    bool Accepts() const {
        using D = std::decay_t<P>;
        if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<D>>>) {
            using T = std::remove_cv_t<std::remove_pointer_t<D>>;
            return _kind == Kind::Object && (_object.get() == nullptr || dynamic_cast<T*>(_object.get()) != nullptr);
        } else if constexpr (Detail::IsRef<D>::value) {
            using T = typename Detail::IsRef<D>::Type;
            return _kind == Kind::Object && (_object.get() == nullptr || dynamic_cast<T*>(_object.get()) != nullptr);
        } else if constexpr (Detail::IsSharedPtrTo<D, SharedRecord>::value) {
            using T = typename Detail::IsSharedPtr<D>::Type;
            return _kind == Kind::Record && (!_record || std::dynamic_pointer_cast<T>(_record) != nullptr);
        } else {
            return _kind == Kind::Value && std::any_cast<D>(&_value) != nullptr;
        }
    }

    // The argument as P; only valid when Accepts<P>().
    template <class P>
    std::decay_t<P> As() const {
        using D = std::decay_t<P>;
        if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<D>>>) {
            return dynamic_cast<D>(_object.get());
        } else if constexpr (Detail::IsRef<D>::value) {
            return RefCast<typename Detail::IsRef<D>::Type>(_object);
        } else if constexpr (Detail::IsSharedPtrTo<D, SharedRecord>::value) {
            return std::dynamic_pointer_cast<typename Detail::IsSharedPtr<D>::Type>(_record);
        } else {
            return *std::any_cast<D>(&_value);
        }
    }

    // The carried value's type name, for error lines.
    std::string TypeName() const;

private:
    enum class Kind { None, Object, Record, Value };
    Kind _kind = Kind::None;
    Ref<Object> _object;
    std::shared_ptr<SharedRecord> _record;
    std::any _value;
};

}  // namespace Engine
