// ObjectPool: one scene-object pool per template, made on the first request for that template.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
#include "framework/Singleton.h"

class SceneObjectPool;

// Its pools always grow on demand. A template without a PooledObject gets a pool of 10 that sends its messages to
// the item alone.
class ObjectPool : public Singleton<ObjectPool> {
public:
    // Each hands out an item of the template's pool (made first when there is none) and returns it; null without
    // a template.
    static Engine::SceneObject* Instantiate(Engine::SceneObject* objectTemplate, const Engine::Vector3& position,
                                            const Engine::Quaternion& rotation);
    // At the origin, with no rotation.
    static Engine::SceneObject* Instantiate(Engine::SceneObject* objectTemplate);
    // With no rotation.
    static Engine::SceneObject* Instantiate(Engine::SceneObject* objectTemplate, const Engine::Vector3& position);
    // At the template's own pose offset by the parent's position and turned by its rotation, then a child of the
    // parent keeping that world pose.
    static Engine::SceneObject* Instantiate(Engine::SceneObject* objectTemplate, Engine::Transform* parent);

    // True when the template had a pool already, false when one has just been made.
    static bool InitPool(Engine::SceneObject* objectTemplate);
    // Gives a pooled item back to its pool; destroys any other object.
    static void Destroy(Engine::SceneObject* item);
    // Logs the templates whose pools were never used and forgets every pool; the pools' objects stay with their
    // scene.
    static void DestroyObjectPool();

private:
    friend class Singleton<ObjectPool>;
    ObjectPool() = default;

    struct Entry {
        Engine::Ref<Engine::SceneObject> objectTemplate;
        std::string templateName;  // kept for the report, should the template be gone by then
        std::shared_ptr<SceneObjectPool> pool;
    };
    SceneObjectPool* FindPool(Engine::SceneObject* objectTemplate) const;

    // In the order the pools were made, which is the order the unused-pool report lists them in.
    std::vector<Entry> _poolDictionary;
    std::unordered_map<Engine::Ref<Engine::SceneObject>, std::size_t> _poolIndex;
};
