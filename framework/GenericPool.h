// GenericPool: a pool of components, whose objects wait switched off under the pool's root.
#pragma once

#include <memory>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "framework/GenericObjectPool.h"

// Handing out poses the component's object, switches it on, sends it "OnPoolInstantiate" and moves it to the top
// of the scene; giving back sends "OnPoolDestroy", switches it off and puts it under the root again.
template <class T>
class GenericPool : public GenericObjectPool<T> {
    static_assert(std::is_base_of_v<Engine::Component, T>, "GenericPool holds components");
    using Base = GenericObjectPool<T>;

public:
    static std::shared_ptr<GenericPool> CreatePool(T* objectTemplate, int numPoolItems) {
        if (!Base::CheckTemplate(objectTemplate)) return nullptr;
        std::shared_ptr<GenericPool> pool(new GenericPool());
        pool->Construct(objectTemplate, numPoolItems);
        return pool;
    }

    T* Instantiate(const Engine::Vector3& position, const Engine::Quaternion& rotation) override {
        T* item = Base::Instantiate(position, rotation);
        if (!item) return nullptr;
        item->transform()->SetPositionAndRotation(position, rotation);
        item->sceneObject()->SetActive(true);
        item->sceneObject()->SendMessage(Engine::Msg<"OnPoolInstantiate">, {},
                                         Engine::SendMessageOptions::DontRequireReceiver);
        item->transform()->SetParent(nullptr);
        return item;
    }

    void Destroy(T* item) override {
        if (!item) return;
        item->sceneObject()->SendMessage(Engine::Msg<"OnPoolDestroy">, {},
                                         Engine::SendMessageOptions::DontRequireReceiver);
        item->sceneObject()->SetActive(false);
        if (Engine::Transform* root = this->poolRoot()) item->transform()->SetParent(root);
        Base::Destroy(item);
    }

protected:
    T* CreateItem(int index) override {
        T* item = Base::CreateItem(index);
        if (!item) return nullptr;
        item->transform()->SetParent(this->poolRoot());
        item->sceneObject()->SetActive(false);
        return item;
    }

private:
    GenericPool() = default;
};
