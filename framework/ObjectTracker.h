// ObjectTracker: makes and removes a level's objects so that a restart can undo both without reloading the scene.
#pragma once

#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
#include "framework/AutoSingletonBehaviour.h"

namespace Engine {
class TypeInfo;
}

// Copies it makes live under its "Created objects" group (or, reused, under "Pooled objects"), both children of the
// tracker's persistent object, so they outlast the level's scene until Reset or Clear. Level objects it removes are
// only switched off, so Reset can switch them on again.
//
// Every record is kept by Ref: an entry whose object has been destroyed by other means (a scene change, a component
// destroying its own object) reads as null and is skipped. An object whose destruction has been asked for counts as
// destroyed already, as it does for the singleton bases.
class ObjectTracker : public AutoSingletonBehaviour<ObjectTracker> {
public:
    // Removed copies are parked for reuse instead of destroyed. Off unless a tracker placed in a scene sets it.
    bool allowPooling = false;

    // Hands out a copy of the template (a parked one when reuse is on), placed at the world pose given. A parked
    // copy handed out again is switched on, sent "OnRestartLevel" with its children, moved, and has its auto-playing
    // particle systems and clip players restarted. Null, with a warning, when the template is missing.
    static Engine::SceneObject* TrackedInstantiate(const Engine::SceneObject* templateObject,
                                                   const Engine::Vector3& position,
                                                   const Engine::Quaternion& rotation);
    // At the world origin with no rotation.
    static Engine::SceneObject* TrackedInstantiate(const Engine::SceneObject* templateObject);

    // A copy the tracker handed out is parked (reuse on, its template still there) or destroyed at the end of the
    // frame. Any other object is a level object: it is sent "OnTrackedDestroy" with its children, then switched off.
    static void TrackedDestroy(Engine::SceneObject* destroyedObject);

    // Destroys the copies handed out and switches the removed level objects back on, silently, in the order
    // recorded. Parked copies stay parked.
    static void Reset();
    // Forgets every record, destroys both groups with every copy under them and makes fresh groups. Removed level
    // objects stay switched off.
    static void Clear();

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;

private:
    using ObjectRef = Engine::Ref<Engine::SceneObject>;

    static bool Exists(const ObjectRef& object);
    void MakeGroups();
    Engine::Transform* Group(ObjectRef& group, const char* name);
    Engine::SceneObject* TakeParkedCopy(const Engine::SceneObject* templateObject);
    static void Restart(Engine::SceneObject* copy, const Engine::Vector3& position, const Engine::Quaternion& rotation);
    // Destroys a copy the tracker made and drops its link to its template.
    void DestroyCopy(Engine::SceneObject* copy);

    std::vector<ObjectRef> _createdObjects;    // handed out since the last Reset or Clear, in order
    std::vector<ObjectRef> _destroyedObjects;  // level objects switched off, in order; may repeat
    std::unordered_map<ObjectRef, std::vector<ObjectRef>> _pooledObjects;  // per template, oldest first
    std::unordered_map<ObjectRef, ObjectRef> _objectToTemplateDictionary;
    ObjectRef _poolGroup;
    ObjectRef _createdGroup;
};
