// Components: their memory, their type look-up and what they forward to their object.
#include "engine/core/Component.h"

#include "engine/core/ComponentMemory.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"

namespace Engine {

// Gives components their memory and type numbers, and passes tag, transform and message calls on
// to the owning object. The forwarding calls use _sceneObject without a test, so they need a
// component already attached. The type look-up is cached with the registry version it was made
// under, and the header's accessors repeat it once that version has moved.
const TypeInfo& Component::Type() {
    static const auto info = TypeInfo::Define<Component>("Component");
    return info;
}

void* Component::operator new(std::size_t size) {
    return Detail::AllocateComponent(Detail::OtherComponentPool, size);
}
void Component::operator delete(void* pointer, std::size_t size) noexcept {
    // The size picks the free list, so it must match the one allocated: 40 bytes round up to 48
    // and go to list 3.
    Detail::ReleaseComponent(Detail::OtherComponentPool, pointer, size);
}

// Over-aligned types bypass the pool, whose slots are spaced only in multiples of 16 bytes.
void* Component::operator new(std::size_t size, std::align_val_t alignment) {
    return ::operator new(size, alignment);
}

void Component::operator delete(void* pointer, std::size_t, std::align_val_t alignment) noexcept {
    ::operator delete(pointer, alignment);
}

const TypeInfo* Component::LookUpTypeInfo() const {
    _typeInfo = TypeInfo::Of(*this);
    _typeTree = _typeInfo ? _typeInfo->treeIndex() : 0;
    // Stamped even when the type is not registered, so a null result is cached too.
    _typeVersion = Detail::typeRegistryVersion;
    return _typeInfo;
}

namespace Detail {

TypeRange RangeOfType(const TypeInfo& info, const std::type_info& type) {
    // Without this test, a class that inherits its base's Type() would get the range of the base
    // and all its descendants. For a matching type, index 5 and size 3 cover numbers 5, 6 and 7.
    if (info.type() != std::type_index(type)) return {};
    return {info.treeIndex(), info.treeSize()};
}

}  // namespace Detail

Transform* Component::transform() const { return _sceneObject->transform(); }
const std::string& Component::tag() const { return _sceneObject->tag(); }
bool Component::CompareTag(std::string_view tag) const { return _sceneObject->CompareTag(tag); }

void Component::SendMessage(const MessageName& name, const Argument& argument, SendMessageOptions options) const {
    _sceneObject->SendMessage(name, argument, options);
}
void Component::SendMessage(std::string_view name, const Argument& argument, SendMessageOptions options) const {
    _sceneObject->SendMessage(name, argument, options);
}

void Component::BroadcastMessage(const MessageName& name, const Argument& argument, SendMessageOptions options) const {
    _sceneObject->BroadcastMessage(name, argument, options);
}
void Component::BroadcastMessage(std::string_view name, const Argument& argument, SendMessageOptions options) const {
    _sceneObject->BroadcastMessage(name, argument, options);
}

void Component::SendMessageUpwards(const MessageName& name, const Argument& argument,
                                   SendMessageOptions options) const {
    _sceneObject->SendMessageUpwards(name, argument, options);
}
void Component::SendMessageUpwards(std::string_view name, const Argument& argument, SendMessageOptions options) const {
    _sceneObject->SendMessageUpwards(name, argument, options);
}

}  // namespace Engine
