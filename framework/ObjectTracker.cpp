// The object tracker: tracked creation and removal, the reuse of parked copies, and the undo of a level's changes.
#include "framework/ObjectTracker.h"

#include <algorithm>

#include "engine/animation/Animation.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/ParticleSystem.h"
#include "framework/DebugUtils.h"

using Engine::Quaternion;
using Engine::SceneObject;
using Engine::Vector3;

namespace {

// Records what a level creates and removes, so that Reset can undo both. TrackedInstantiate hands
// out a parked or new copy and lists it in _createdObjects; TrackedDestroy looks there to tell its
// own copies, which it parks or destroys, from level objects, which it lists and switches off.
// _objectToTemplateDictionary leads a removed copy back to its template, whose list in
// _pooledObjects it joins for reuse. Reset works through the two lists and leaves parked copies
// alone, while Clear drops every record and replaces both groups.
constexpr const char* PoolGroupName = "Pooled objects";
constexpr const char* CreatedGroupName = "Created objects";

}  // namespace

const Engine::TypeInfo& ObjectTracker::Type() {
    static const auto info = Engine::TypeInfo::Define<ObjectTracker, Engine::Behaviour>("ObjectTracker")
                                 .Field("allowPooling", &ObjectTracker::allowPooling);
    return info;
}

void ObjectTracker::Awake() {
    AutoSingletonBehaviour::Awake();
    // Only the tracker that is the single instance goes on to set up records and groups;
    // hasInstance is asked first, so instance() is reached only when there is one.
    if (!hasInstance() || instance() != this) return;
    _createdObjects.clear();
    _destroyedObjects.clear();
    _pooledObjects.clear();
    _objectToTemplateDictionary.clear();
    MakeGroups();
}

// A Ref can still point to an object whose destruction has been asked for, so both the pointer and
// the object's own state are checked.
bool ObjectTracker::Exists(const ObjectRef& object) {
    const SceneObject* o = object.get();
    return o && !o->isDestroyed();
}

// The references are emptied first, so Group makes new objects even if the old ones still stand.
void ObjectTracker::MakeGroups() {
    _poolGroup = nullptr;
    _createdGroup = nullptr;
    Group(_poolGroup, PoolGroupName);
    Group(_createdGroup, CreatedGroupName);
}

// Takes the reference itself, so a group made again here is stored back in the tracker's member
// for later calls.
Engine::Transform* ObjectTracker::Group(ObjectRef& group, const char* name) {
    // Only Clear destroys the groups; one destroyed by anything else is made again rather than leaving copies as
    // roots of whatever scene is active.
    if (!Exists(group)) {
        SceneObject* made = SceneObject::Create(name);
        made->transform()->SetParent(transform(), false);
        made->transform()->localPosition(Vector3(0, 0, 0));
        made->transform()->localRotation(Quaternion(1, 0, 0, 0));
        group = made;
    }
    return group->transform();
}

SceneObject* ObjectTracker::TrackedInstantiate(const SceneObject* templateObject, const Vector3& position,
                                               const Quaternion& rotation) {
    if (!templateObject || templateObject->isDestroyed()) {
        DebugUtils::LogWarning("TrackedInstantiate: Template was null");
        return nullptr;
    }
    ObjectTracker* tracker = instance();
    if (!tracker) return nullptr;

    // With pooling off, parked copies are not considered and a new one is made each time.
    SceneObject* handedOut = tracker->allowPooling ? tracker->TakeParkedCopy(templateObject) : nullptr;
    if (handedOut) {
        Restart(handedOut, position, rotation);
    } else {
        handedOut = Engine::Instantiate(templateObject, position, rotation);
        if (!handedOut) return nullptr;
        // Written only for new copies: a parked copy keeps the link from when it was first made.
        // The const_cast serves the Ref type alone; the template is not changed here.
        tracker->_objectToTemplateDictionary[ObjectRef(handedOut)] =
            ObjectRef(const_cast<SceneObject*>(templateObject));
        handedOut->transform()->SetParent(tracker->Group(tracker->_createdGroup, CreatedGroupName), true);
    }
    // New and reused copies are both listed, so Reset destroys a reused one too instead of parking
    // it again.
    tracker->_createdObjects.emplace_back(handedOut);
    return handedOut;
}

SceneObject* ObjectTracker::TrackedInstantiate(const SceneObject* templateObject) {
    return TrackedInstantiate(templateObject, Vector3(0, 0, 0), Quaternion(1, 0, 0, 0));
}

// Takes the longest-parked copy and drops dead entries on the way: from A (destroyed), B, C it
// discards A, returns B and leaves C. Null tells the caller to make a new copy.
SceneObject* ObjectTracker::TakeParkedCopy(const SceneObject* templateObject) {
    auto parked = _pooledObjects.find(ObjectRef(const_cast<SceneObject*>(templateObject)));
    if (parked == _pooledObjects.end()) return nullptr;
    std::vector<ObjectRef>& copies = parked->second;
    while (!copies.empty()) {
        ObjectRef copy = copies.front();
        copies.erase(copies.begin());
        if (Exists(copy)) return copy.get();
    }
    return nullptr;
}

// The order matters to handlers: "OnRestartLevel" arrives with the copy switched on but still at
// its old pose, and a position or rotation a handler sets on the copy itself is overwritten by the
// requested one.
void ObjectTracker::Restart(SceneObject* copy, const Vector3& position, const Quaternion& rotation) {
    copy->SetActive(true);
    copy->BroadcastMessage(Engine::Msg<"OnRestartLevel">, {}, Engine::SendMessageOptions::DontRequireReceiver);
    copy->transform()->position(position);
    copy->transform()->rotation(rotation);
    for (Engine::ParticleSystem* particles : copy->GetComponentsInChildren<Engine::ParticleSystem>()) {
        if (!particles->playOnAwake) continue;
        particles->Stop();
        particles->Play();
    }
    for (Engine::Animation* player : copy->GetComponentsInChildren<Engine::Animation>()) {
        if (!player->playAutomatically) continue;
        player->Stop();
        player->Play();
    }
}

void ObjectTracker::TrackedDestroy(SceneObject* destroyedObject) {
    if (!destroyedObject || destroyedObject->isDestroyed()) {
        DebugUtils::LogWarning("TrackedDestroy: Object was null");
        return;
    }
    ObjectTracker* tracker = instance();
    if (!tracker) return;

    const ObjectRef object(destroyedObject);
    auto& created = tracker->_createdObjects;
    // Membership in this list, not the template link, decides that an object is a copy in use. The
    // search is linear in the number of copies handed out.
    auto found = std::find(created.begin(), created.end(), object);
    if (found != created.end()) {
        created.erase(found);
        auto link = tracker->_objectToTemplateDictionary.find(object);
        // Parking needs a template that still exists, since its Ref is the key under which a later
        // request finds the copy. Otherwise the copy is destroyed, even with pooling on.
        if (tracker->allowPooling && link != tracker->_objectToTemplateDictionary.end() && Exists(link->second)) {
            tracker->_pooledObjects[link->second].push_back(object);
            // Keeps the world pose. The copy stays under this group when it is handed out again,
            // because only new copies are put under the created group.
            destroyedObject->transform()->SetParent(tracker->Group(tracker->_poolGroup, PoolGroupName), true);
            destroyedObject->SetActive(false);
        } else {
            tracker->DestroyCopy(destroyedObject);
        }
        return;
    }

    // Objects the tracker did not hand out end here. Removing one twice records it twice, which
    // does no more than make Reset switch it on twice.
    tracker->_destroyedObjects.push_back(object);
    destroyedObject->BroadcastMessage(Engine::Msg<"OnTrackedDestroy">, {},
                                      Engine::SendMessageOptions::DontRequireReceiver);
    destroyedObject->SetActive(false);
}

void ObjectTracker::DestroyCopy(SceneObject* copy) {
    // A destroyed copy is never looked up again, so its link to its template need not wait for Clear.
    _objectToTemplateDictionary.erase(ObjectRef(copy));
    Engine::Object::Destroy(copy);
}

void ObjectTracker::Reset() {
    ObjectTracker* tracker = instance();
    if (!tracker) return;
    // Taken out first: the messages and calls that destruction and activation set off may record new entries,
    // which then belong to the restarted level.
    const std::vector<ObjectRef> created = std::move(tracker->_createdObjects);
    const std::vector<ObjectRef> destroyed = std::move(tracker->_destroyedObjects);
    tracker->_createdObjects.clear();
    tracker->_destroyedObjects.clear();
    // Existence is checked at each copy's turn, because destroying an earlier one may already have
    // taken a later one with it. DestroyCopy also drops the template links, so none are left for
    // these copies.
    for (const ObjectRef& copy : created)
        if (Exists(copy)) tracker->DestroyCopy(copy.get());
    for (const ObjectRef& object : destroyed)
        if (Exists(object)) object->SetActive(true);
}

// The records are dropped without visiting the copies, because destroying the groups takes their
// children along. A copy that has since been moved under another parent is therefore forgotten but
// not destroyed.
void ObjectTracker::Clear() {
    ObjectTracker* tracker = instance();
    if (!tracker) return;
    tracker->_createdObjects.clear();
    tracker->_destroyedObjects.clear();
    tracker->_objectToTemplateDictionary.clear();
    tracker->_pooledObjects.clear();
    if (Exists(tracker->_poolGroup)) Engine::Object::Destroy(tracker->_poolGroup.get());
    if (Exists(tracker->_createdGroup)) Engine::Object::Destroy(tracker->_createdGroup.get());
    tracker->MakeGroups();
}
