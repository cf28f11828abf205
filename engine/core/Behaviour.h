// Behaviour: a component with an enabled flag and the lifecycle calls the engine makes on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Scene.h"

namespace Engine {

class Collider;
class Collision;
struct ControllerColliderHit;

namespace Detail {
struct FrameCallsOf;
}

class Behaviour : public Component {
public:
    bool enabled() const { return _enabled; }
    void enabled(bool value);
    // Enabled, on an object active in the hierarchy, and woken.
    bool isActiveAndEnabled() const { return _live; }

    // Starts a routine on this behaviour: its first step runs inside the call. The routine stops when this
    // behaviour is destroyed or its object deactivated (not when it is disabled). The name defaults to the name of
    // the routine's function. Null when the object is inactive.
    Coroutine StartCoroutine(Enumerator routine, std::string name = {});
    void StopCoroutine(const Coroutine& routine);
    void StopAllCoroutines();

    static const TypeInfo& Type();

    static void* operator new(std::size_t size);
    static void operator delete(void* pointer, std::size_t size) noexcept;
    using Component::operator new;
    using Component::operator delete;

protected:
    Behaviour() = default;

    // Once, when the object first becomes active in the hierarchy (inside the call that activates it).
    virtual void Awake() {}
    // On every change to active and enabled.
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // Once, before the first Update or physics step, in the frame after the component went live.
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    // When a woken component is really destroyed.
    virtual void OnDestroy() {}
    // After a scene has loaded and its objects have woken, on every woken behaviour of an active object.
    virtual void OnSceneLoaded(Scene) {}
    // Physics, at each fixed step, on every behaviour of the objects involved (disabled ones too): the other
    // collider of a trigger pair, or the contact with the other body.
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerStay(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    // On the behaviours of a character controller's object, for what its Move ran into.
    virtual void OnControllerColliderHit(const ControllerColliderHit&) {}

private:
    friend class World;
    friend class Scheduler;
    friend struct Detail::FrameCallsOf;
    static constexpr std::uint32_t NotListed = ~std::uint32_t{0};
    std::vector<std::shared_ptr<Detail::CoroutineState>> _coroutines;
    bool _enabled = true;
    bool _startQueued = false;
    std::uint32_t _slot = 0;  // index in the world's list of behaviours
    // Index in the world's list of each frame call (FixedUpdate, Update, LateUpdate); NotListed when the type does
    // not override that call.
    std::uint32_t _callSlot[3] = {NotListed, NotListed, NotListed};
};

}  // namespace Engine
