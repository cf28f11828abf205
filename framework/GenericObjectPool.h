// GenericObjectPool: ready-made copies of a template, handed out instead of making new copies.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "framework/DebugUtils.h"

// T is a scene object or a component type: what the engine can copy. The pool owns a root object named after the
// template followed by " Pool", under the one "_Pools" object; items waiting to be handed out are its children and
// die with it. The last item given back is handed out first.
//
// A pool is made by its kind's CreatePool and held by a shared pointer: the pooled objects of a scene-object pool
// point back at it, so it lives as long as they do.
template <class T>
class GenericObjectPool : public std::enable_shared_from_this<GenericObjectPool<T>> {
    static_assert(std::is_same_v<T, Engine::SceneObject> || std::is_base_of_v<Engine::Component, T>,
                  "a pool holds scene objects or components");

public:
    virtual ~GenericObjectPool() = default;
    GenericObjectPool(const GenericObjectPool&) = delete;
    GenericObjectPool& operator=(const GenericObjectPool&) = delete;

    // Null, with an error, without a template.
    static std::shared_ptr<GenericObjectPool> CreatePool(T* objectTemplate, int numPoolItems) {
        if (!CheckTemplate(objectTemplate)) return nullptr;
        std::shared_ptr<GenericObjectPool> pool(new GenericObjectPool());
        pool->Construct(objectTemplate, numPoolItems);
        return pool;
    }

    // Grow when no item is available, instead of handing out the oldest used item again.
    bool sizeOnDemand = false;

    // Grows or shrinks to numItems items in all. Shrinking takes the waiting items first (the most recently given
    // back first), then the oldest handed out.
    void SetPoolSize(int numItems) {
        if (numItems < 0) {
            DebugUtils::LogError("GenericPool: Cannot set pool size to less than zero");
            return;
        }
        const int total = static_cast<int>(_availableItems.size() + _usedItems.size());
        if (numItems >= total) {
            for (int index = total; index < numItems; ++index)
                if (T* item = CreateItem(index)) _availableItems.emplace_back(item);
        } else {
            const int excess = total - numItems;
            const int taken = std::min(excess, static_cast<int>(_availableItems.size()));
            for (int i = 0; i < taken; ++i) {
                DestroyItem(_availableItems.back().get());
                _availableItems.pop_back();
            }
            const int oldest = excess - taken;
            for (int i = 0; i < oldest; ++i)
                DestroyItem(_usedItems[static_cast<std::size_t>(i)].get());
            _usedItems.erase(_usedItems.begin(), _usedItems.begin() + oldest);
        }
        _poolSize = numItems;
    }

    // Hands out one item; this generic step takes no notice of the pose. With nothing waiting, it grows by its
    // initial size when sizeOnDemand is set, else hands out the oldest used item again without taking it back
    // first. A pool with nothing to hand out at all (made with size 0) answers null with a warning.
    virtual T* Instantiate(const Engine::Vector3& position, const Engine::Quaternion& rotation) {
        (void)position;
        (void)rotation;
        DropDeadItems();
        if (_availableItems.empty() && sizeOnDemand) SetPoolSize(_poolSize + _initialSize);
        if (!_availableItems.empty()) {
            Engine::Ref<T> item = _availableItems.back();
            _availableItems.pop_back();
            _usedItems.push_back(item);
            return item.get();
        }
        if (_usedItems.empty()) {
            DebugUtils::LogWarning("GenericPool: No item to hand out from the pool of ", _templateName,
                                   " (made with size 0)");
            return nullptr;
        }
        Engine::Ref<T> item = _usedItems.front();
        _usedItems.erase(_usedItems.begin());
        _usedItems.push_back(item);
        return item.get();
    }

    // Takes an item back, or destroys it once the pool itself is gone. An item given back twice waits only once.
    virtual void Destroy(T* item) {
        if (!item) return;
        if (!_poolRoot) {
            DestroyItem(item);
            return;
        }
        const Engine::Ref<T> ref(item);
        auto used = std::find(_usedItems.begin(), _usedItems.end(), ref);
        if (used != _usedItems.end()) _usedItems.erase(used);
        if (std::find(_availableItems.begin(), _availableItems.end(), ref) == _availableItems.end())
            _availableItems.push_back(ref);
    }

    // Destroys the waiting items and the root; items handed out are destroyed when they come back.
    void DestroyPool() {
        for (const Engine::Ref<T>& item : _availableItems)
            DestroyItem(item.get());
        _availableItems.clear();
        if (Engine::Transform* root = _poolRoot.get()) Engine::Object::Destroy(root->sceneObject());
        _poolRoot = nullptr;
    }

protected:
    GenericObjectPool() = default;

    // Made apart from the constructor so that a derived pool's CreateItem makes the first items: C++ does not reach
    // a derived override from inside a base constructor.
    void Construct(T* objectTemplate, int numPoolItems) {
        Engine::Transform* allPools = _allPoolsRoot.get();
        if (!allPools || allPools->isDestroyed()) {
            Engine::SceneObject* found = Engine::SceneObject::Find("_Pools");
            if (!found || found->isDestroyed()) found = Engine::SceneObject::Create("_Pools");
            allPools = found->transform();
            _allPoolsRoot = allPools;
        }
        _template = objectTemplate;
        _templateName = ObjectOf(objectTemplate)->name();
        Engine::SceneObject* root = Engine::SceneObject::Create(_templateName + " Pool");
        root->transform()->SetParent(allPools);
        _poolRoot = root->transform();
        _initialSize = numPoolItems;
        SetPoolSize(numPoolItems);
    }

    // A copy of the template named with a blank and its index after the copy's name; null once the template is gone.
    virtual T* CreateItem(int index) {
        T* source = _template.get();
        if (!source) return nullptr;
        T* copy = nullptr;
        if constexpr (std::is_same_v<T, Engine::SceneObject>) {
            copy = Engine::Instantiate(source);
        } else {
            const Engine::Transform* pose = source->transform();
            copy = Engine::Instantiate(source, pose->position(), pose->rotation());
        }
        if (!copy) return nullptr;
        Engine::SceneObject* object = ObjectOf(copy);
        object->name(object->name() + " " + std::to_string(index));
        return copy;
    }

    static bool CheckTemplate(const T* objectTemplate) {
        if (objectTemplate && !objectTemplate->isDestroyed()) return true;
        DebugUtils::LogError("GenericPool: Cannot create a pool without a template");
        return false;
    }

    static Engine::SceneObject* ObjectOf(T* item) {
        if constexpr (std::is_same_v<T, Engine::SceneObject>)
            return item;
        else
            return item ? item->sceneObject() : nullptr;
    }

    // A pool of components destroys an item's whole object, not just the component.
    static void DestroyItem(T* item) {
        if (item) Engine::Object::Destroy(ObjectOf(item));
    }

    Engine::Transform* poolRoot() const { return _poolRoot.get(); }

private:
    // Items destroyed elsewhere (handed-out items go with a scene load) are forgotten rather than handed out as null.
    void DropDeadItems() {
        std::erase_if(_availableItems, [](const Engine::Ref<T>& item) { return item == nullptr; });
        std::erase_if(_usedItems, [](const Engine::Ref<T>& item) { return item == nullptr; });
    }

    // Shared by all pools of one item type; found again by name when its object is gone.
    static inline Engine::Ref<Engine::Transform> _allPoolsRoot;
    Engine::Ref<Engine::Transform> _poolRoot;  // none after DestroyPool
    Engine::Ref<T> _template;
    std::string _templateName;
    std::vector<Engine::Ref<T>> _availableItems;  // the last is handed out first
    std::vector<Engine::Ref<T>> _usedItems;       // oldest first
    int _initialSize = 0;                         // also the growth step
    int _poolSize = 0;                            // the size last set
};
