// BaseOnlyType: the type table of a base that C++ can construct but that is never placed alone.
#pragma once

#include <utility>

#include "engine/core/TypeInfo.h"

namespace Engine {

// Wraps a base's table so that it makes no object by name: a scene, a template or a copy refuses it as it refuses an
// abstract type (isCreatable() is false), while its subtypes are made as usual and code may still construct one.
//     static const Engine::BaseOnlyType<Actor> info{Engine::TypeInfo::Define<Actor, Engine::Behaviour>("Actor")...};
template <class T>
class BaseOnlyType : public TypeInfo::Builder<T> {
public:
    explicit BaseOnlyType(TypeInfo::Builder<T> table) : TypeInfo::Builder<T>(std::move(table)) {
        this->_createObject = nullptr;
    }
};

}  // namespace Engine
