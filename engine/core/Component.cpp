// Components and behaviours: what they forward to their object, and the enabled flag.
#include "engine/core/Component.h"

#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"

namespace Engine {
namespace {

// The pool of component memory: one free list per size class of 16 bytes, refilled from blocks of 64 KiB. Under
// AddressSanitizer every component goes to the ordinary heap, so a use after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Pooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Pooled = false;
#else
constexpr bool Pooled = true;
#endif
#else
constexpr bool Pooled = true;
#endif

constexpr std::size_t Granule = 16;
constexpr std::size_t LargestPooled = 1024;
constexpr std::size_t BlockBytes = 64 * 1024;

struct FreeSlot {
    FreeSlot* next;
};

struct ComponentPool {
    std::mutex mutex;  // components are made on the engine's thread; the lock keeps any other thread safe
    FreeSlot* free[LargestPooled / Granule + 1] = {};
    char* bump = nullptr;  // the unused rest of the newest block
    std::size_t left = 0;
    std::vector<std::unique_ptr<char[]>> blocks;

    void* Take(std::size_t size) {
        const std::size_t rounded = (size + Granule - 1) / Granule * Granule;
        std::lock_guard lock(mutex);
        FreeSlot*& head = free[rounded / Granule];
        if (head) {
            void* slot = head;
            head = head->next;
            return slot;
        }
        if (left < rounded) {
            blocks.push_back(std::make_unique<char[]>(BlockBytes));  // operator new[]: aligned for any object
            bump = blocks.back().get();
            left = BlockBytes;
        }
        void* slot = bump;
        bump += rounded;
        left -= rounded;
        return slot;
    }

    void Give(void* pointer, std::size_t size) {
        const std::size_t rounded = (size + Granule - 1) / Granule * Granule;
        std::lock_guard lock(mutex);
        auto* slot = static_cast<FreeSlot*>(pointer);
        slot->next = free[rounded / Granule];
        free[rounded / Granule] = slot;
    }
};

// One pool for behaviours, one for the other components. Never destroyed: components may outlive every other
// static.
ComponentPool& Pool(int which) {
    static ComponentPool* pools[2] = {new ComponentPool(), new ComponentPool()};
    return *pools[which];
}

void* Allocate(int pool, std::size_t size) {
    if (!Pooled || size > LargestPooled) return ::operator new(size);
    return Pool(pool).Take(size);
}

void Release(int pool, void* pointer, std::size_t size) {
    if (!pointer) return;
    if (!Pooled || size > LargestPooled) return ::operator delete(pointer);
    Pool(pool).Give(pointer, size);
}

}  // namespace

void* Component::operator new(std::size_t size) { return Allocate(0, size); }
void Component::operator delete(void* pointer, std::size_t size) noexcept { Release(0, pointer, size); }
void* Behaviour::operator new(std::size_t size) { return Allocate(1, size); }
void Behaviour::operator delete(void* pointer, std::size_t size) noexcept { Release(1, pointer, size); }

void* Component::operator new(std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }

void Component::operator delete(void* pointer, std::size_t, std::align_val_t alignment) noexcept {
    ::operator delete(pointer, alignment);
}

const TypeInfo* Component::LookUpTypeInfo() const {
    _typeInfo = TypeInfo::Of(*this);
    _typeVersion = Detail::typeRegistryVersion;
    return _typeInfo;
}

Transform* Component::transform() const { return _sceneObject->transform(); }
const std::string& Component::tag() const { return _sceneObject->tag(); }
bool Component::CompareTag(std::string_view tag) const { return _sceneObject->CompareTag(tag); }

void Component::SendMessage(std::string_view name, const Argument& argument, SendMessageOptions options) const {
    _sceneObject->SendMessage(name, argument, options);
}

void Component::BroadcastMessage(std::string_view name, const Argument& argument, SendMessageOptions options) const {
    _sceneObject->BroadcastMessage(name, argument, options);
}

void Component::SendMessageUpwards(std::string_view name, const Argument& argument, SendMessageOptions options) const {
    _sceneObject->SendMessageUpwards(name, argument, options);
}

Coroutine Behaviour::StartCoroutine(Enumerator routine, std::string name) {
    if (!routine) return {};
    World* world = World::current();
    FAIL_IF_V(!world, {}, "StartCoroutine called with no engine running");
    if (!sceneObject()->activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the object '" + sceneObject()->name() +
                        "' is inactive");
        return {};
    }
    if (isDestroyed() || sceneObject()->isDestroyed()) {
        Debug::LogWarning("Coroutine not started: '" + sceneObject()->name() + "' is being destroyed");
        return {};
    }
    return world->scheduler().Start(this, std::move(routine), std::move(name));
}

void Behaviour::StopCoroutine(const Coroutine& routine) {
    if (!routine || !World::current()) return;
    const auto& state = routine.state();
    FAIL_IF(state->host.get() != this, "StopCoroutine: the routine runs on another behaviour");
    World::Get().scheduler().Stop(state);
}

void Behaviour::StopAllCoroutines() {
    if (World::current()) World::Get().scheduler().StopAll(this);
}

void Behaviour::enabled(bool value) {
    if (_enabled == value) return;
    _enabled = value;
    if (World::current() && sceneObject()) World::Get().OnEnabledChanged(this);
}

}  // namespace Engine
