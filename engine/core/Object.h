// The base of every engine object: a name, an instance id, and a handle that goes stale when the object is gone.
#pragma once

#include <cstdint>
#include <string>

namespace Engine {

class SceneObject;
class Component;

// An object's slot in the engine's handle table. The generation changes when the slot's object is freed, so a
// handle kept past its object's life reads as null rather than as whatever took the slot next.
struct ObjectHandle {
    std::uint32_t index = 0;  // 0 is the null handle
    std::uint32_t generation = 0;

    friend bool operator==(const ObjectHandle&, const ObjectHandle&) = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return _name; }
    void name(std::string value) { _name = std::move(value); }

    // Unique for the life of the process, never reused.
    int GetInstanceID() const { return _instanceId; }
    ObjectHandle handle() const { return _handle; }

    // True from the moment destruction is asked for; the object stays readable until it is really destroyed.
    bool isDestroyed() const { return _destroyRequested; }

    // Destruction at the end of the frame; destroying a scene object destroys its children and components.
    static void Destroy(Object* object);
    // Destruction at once, except while the object's own code runs: then when that engine call returns.
    static void DestroyImmediate(Object* object);
    // Marks a root scene object (or the root of a child's hierarchy) to survive scene loads.
    static void DontDestroyOnLoad(Object* object);

    // Resolves a handle; null when the object is gone. Inline: refs are read everywhere, many times a frame.
    static Object* Resolve(ObjectHandle handle);

protected:
    explicit Object(std::string name);

private:
    friend class World;
    std::string _name;
    int _instanceId = 0;
    ObjectHandle _handle;
    bool _destroyRequested = false;
};

namespace Detail {

// The handle table's slots as Resolve reads them: the table (Object.cpp) keeps this pointer and count current as
// it grows. Slot 0 holds no object and a generation no null handle carries. Zero before the first object is made.
struct HandleSlot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};
inline const HandleSlot* handleSlots = nullptr;
inline std::uint32_t handleSlotCount = 0;

}  // namespace Detail

inline Object* Object::Resolve(ObjectHandle handle) {
    if (handle.index >= Detail::handleSlotCount) return nullptr;
    const Detail::HandleSlot& slot = Detail::handleSlots[handle.index];
    return slot.generation == handle.generation ? slot.object : nullptr;
}

}  // namespace Engine
