// InstantiateOnInstantiate's answer to being handed out, and its registration.
#include "framework/InstantiateOnInstantiate.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "framework/ObjectPool.h"

void InstantiateOnInstantiate::OnPoolInstantiate() {
    const Engine::Vector3 position = transform()->position();
    const Engine::Quaternion rotation = transform()->rotation();
    // By index: the objects handed out run code of their own, which may change the list.
    for (std::size_t i = 0; i < _objectsToInstantiate.size(); ++i)
        ObjectPool::Instantiate(_objectsToInstantiate[i].get(), position, rotation);
}

const Engine::TypeInfo& InstantiateOnInstantiate::Type() {
    static const auto info =
        Engine::TypeInfo::Define<InstantiateOnInstantiate, Engine::Behaviour>("InstantiateOnInstantiate")
            .Field("_objectsToInstantiate", &InstantiateOnInstantiate::_objectsToInstantiate)
            .Message("OnPoolInstantiate", &InstantiateOnInstantiate::OnPoolInstantiate);
    return info;
}
