// The process-wide handle table behind Ref<T>, and the static destruction calls.
#include "engine/core/Object.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Engine {
namespace {

using Slot = Detail::HandleSlot;

struct HandleTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 is the null handle
    std::vector<std::uint32_t> free;
    int nextInstanceId = 1;
};

// Never freed: objects held by static stores (the world, the asset cache) may be destroyed at process exit after any
// other static, and each one clears its slot here.
HandleTable& Handles() {
    static HandleTable* const table = new HandleTable;
    return *table;
}

}  // namespace

Object::Object() {
    auto& table = Handles();
    _instanceId = table.nextInstanceId++;
    std::uint32_t index;
    if (!table.free.empty()) {
        index = table.free.back();
        table.free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(table.slots.size());
        table.slots.push_back(Slot{});
        Detail::handleSlots = table.slots.data();
        Detail::handleSlotCount = static_cast<std::uint32_t>(table.slots.size());
    }
    table.slots[index].object = this;
    _handle = ObjectHandle{index, table.slots[index].generation};
}

Object::Object(std::string name) : Object() { _name = std::move(name); }

Object::~Object() {
    auto& table = Handles();
    Slot& slot = table.slots[_handle.index];
    slot.object = nullptr;
    ++slot.generation;
    table.free.push_back(_handle.index);
}

void Object::Destroy(Object* object) {
    if (!object) return;
    FAIL_IF(!World::current(), "Destroy called with no engine running");
    World::Get().Destroy(object);
}

void Object::DestroyImmediate(Object* object) {
    if (!object) return;
    FAIL_IF(!World::current(), "DestroyImmediate called with no engine running");
    World::Get().DestroyImmediate(object);
}

void Object::DontDestroyOnLoad(Object* object) {
    if (!object) return;
    FAIL_IF(!World::current(), "DontDestroyOnLoad called with no engine running");
    SceneObject* sceneObject = dynamic_cast<SceneObject*>(object);
    if (!sceneObject)
        if (auto* component = dynamic_cast<Component*>(object)) sceneObject = component->sceneObject();
    FAIL_IF(!sceneObject, "DontDestroyOnLoad needs a scene object or a component");
    World::Get().DontDestroyOnLoad(sceneObject);
}

}  // namespace Engine
