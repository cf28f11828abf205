// The pool of component memory behind Component's and Behaviour's operator new.
#include "engine/core/ComponentMemory.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Engine::Detail {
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

}  // namespace

void* AllocateComponent(int pool, std::size_t size) {
    if (!Pooled || size > LargestPooled) return ::operator new(size);
    return Pool(pool).Take(size);
}

void ReleaseComponent(int pool, void* pointer, std::size_t size) {
    if (!pointer) return;
    if (!Pooled || size > LargestPooled) return ::operator delete(pointer);
    Pool(pool).Give(pointer, size);
}


}  // namespace Engine::Detail
