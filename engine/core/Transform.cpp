// Transforms: the hierarchy and the conversions between local and world space.
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"

namespace Engine {

// Each transform stores position, rotation and scale relative to its parent, and world values are
// derived through the parent chain. KnowWorld caches the world matrix and rotation, and readers
// refill that cache when WorldKnown says it is stale. Setters given world values convert them
// through the parent into local ones, then call Changed. SetParent relinks the tree and carries
// scene and activity along. Changes to watched transforms are collected through a queue that
// TakeWatchedChanges hands over.
const TypeInfo& Transform::Type() {
    static const auto info = TypeInfo::Define<Transform, Component>("Transform");
    return info;
}

namespace {

void SetScene(SceneObject* object, int scene) {
    std::vector<Transform*> stack{object->transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        World::SetSceneOf(t->sceneObject(), scene);
        for (Transform* c : t->children()) stack.push_back(c);
    }
}

}  // namespace

Transform::~Transform() {
    // The queue holds raw pointers, so a queued transform must leave it before it dies.
    if (_queued) std::erase(_watchedChanges, this);
}

void Transform::Watch() {
    // Marks ancestors as well, since moving one moves this transform. Stopping at the first marked
    // one relies on the ancestors of a watched transform being watched too.
    for (Transform* t = this; t && !t->_watched; t = t->_parent) t->_watched = true;
}

void Transform::TakeWatchedChanges(std::vector<Transform*>& changed) {
    changed.clear();
    changed.swap(_watchedChanges);
    for (Transform* t : changed) t->_queued = false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == _parent) return;
    // IsChildOf counts a transform as its own child. A cycle would keep the walks up the parent
    // chain from ending.
    FAIL_IF(newParent && (newParent == this || newParent->IsChildOf(this)),
            "SetParent: an object cannot become a child of itself or of its own descendant");
    SceneObject* object = sceneObject();
    // These readings depend on the old parent, so they come before the link changes.
    bool wasActive = object->activeInHierarchy();
    Vector3 worldPosition = position();
    Quaternion worldRotation = rotation();
    Vector3 worldScale = lossyScale();

    if (_parent) {
        auto& siblings = _parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    _parent = newParent;
    Changed();
    // Keeps the rule Watch relies on: the new ancestors of a watched transform become watched.
    if (newParent && _watched) newParent->Watch();
    if (newParent) {
        newParent->_children.push_back(this);
        SetScene(object, newParent->sceneObject()->_scene);
    }
    if (worldPositionStays) {
        position(worldPosition);
        rotation(worldRotation);
        Vector3 parentScale = newParent ? newParent->lossyScale() : Vector3(1, 1, 1);
        // Local scale is world over parent, per axis: 6 under a parent of 2 gives 3. A parent axis
        // of 0 has no quotient, so the world value is stored unchanged.
        auto divide = [](float a, float b) { return b == 0 ? a : a / b; };
        _localScale = Vector3(divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                              divide(worldScale.z, parentScale.z));
        Changed();
    }
    if (World::current() && wasActive != object->activeInHierarchy()) World::Get().RefreshSubtree(object);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->_parent) t = t->_parent;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    FAIL_IF_V(index < 0 || index >= childCount(), nullptr, "GetChild: index out of range");
    return _children[static_cast<std::size_t>(index)];
}

Transform* Transform::Find(std::string_view childName) const {
    // Looks at direct children only; the first in sibling order wins when names repeat.
    for (Transform* c : _children)
        if (c->sceneObject()->name() == childName) return c;
    return nullptr;
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!_parent) return 0;
    const auto& siblings = _parent->_children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

Vector3 Transform::localEulerAngles() const { return EulerAngles(_localRotation); }
void Transform::localEulerAngles(const Vector3& degrees) {
    _localRotation = Euler(degrees);
    Changed();
}

Vector3 Transform::position() const { return _parent ? _parent->TransformPoint(_localPosition) : _localPosition; }

void Transform::position(const Vector3& value) {
    _localPosition = _parent ? _parent->InverseTransformPoint(value) : value;
    Changed();
}

void Transform::KnowWorld() const {
    if (_parent) {
        // Asking the parent refills its cache if stale, so the work climbs only as far as needed.
        _worldMatrix = _parent->localToWorldMatrix() * TRS(_localPosition, _localRotation, _localScale);
        // Composed apart from the matrix, so that scale does not enter the rotation.
        _worldRotation = _parent->rotation() * _localRotation;
    } else {
        _worldMatrix = TRS(_localPosition, _localRotation, _localScale);
        _worldRotation = _localRotation;
    }
    _worldAt = _changeCount;
    _worldKnown = true;
}

Quaternion Transform::rotation() const {
    if (!WorldKnown()) KnowWorld();
    return _worldRotation;
}

void Transform::rotation(const Quaternion& value) {
    // World rotation is parent times local, so the parent's inverse goes on the left; normalizing
    // curbs rounding drift.
    _localRotation = _parent ? Normalize(Inverse(_parent->rotation()) * value) : value;
    Changed();
}

Vector3 Transform::eulerAngles() const { return EulerAngles(rotation()); }
void Transform::eulerAngles(const Vector3& degrees) { rotation(Euler(degrees)); }

// Multiplies scales axis by axis and ignores rotation, so under a rotated parent with uneven scale
// it only approximates what the matrix does.
Vector3 Transform::lossyScale() const { return _parent ? _parent->lossyScale() * _localScale : _localScale; }

void Transform::SetPositionAndRotation(const Vector3& worldPosition, const Quaternion& worldRotation) {
    position(worldPosition);
    rotation(worldRotation);
}

Vector3 Transform::forward() const { return rotation() * Vector3(0, 0, 1); }
Vector3 Transform::right() const { return rotation() * Vector3(1, 0, 0); }
Vector3 Transform::up() const { return rotation() * Vector3(0, 1, 0); }

Matrix4x4 Transform::localToWorldMatrix() const {
    if (!WorldKnown()) KnowWorld();
    return _worldMatrix;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::TransformPoint(const Vector3& point) const {
    // A w of 1 lets the translation apply; the vector versions pass 0 to leave it out.
    return Vector3(localToWorldMatrix() * Vector4(point, 1));
}

Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
    return Vector3(worldToLocalMatrix() * Vector4(point, 1));
}

// Uses rotation alone, so length is kept whatever the scale, unlike TransformVector.
Vector3 Transform::TransformDirection(const Vector3& direction) const { return rotation() * direction; }
Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
    return Inverse(rotation()) * direction;
}

Vector3 Transform::TransformVector(const Vector3& vector) const {
    return Vector3(localToWorldMatrix() * Vector4(vector, 0));
}

Vector3 Transform::InverseTransformVector(const Vector3& vector) const {
    return Vector3(worldToLocalMatrix() * Vector4(vector, 0));
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    Vector3 direction = worldPosition - position();
    // A target at this very position gives no direction to face, so the rotation stays.
    if (SqrMagnitude(direction) == 0) return;
    rotation(LookRotation(direction, worldUp));
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp) { LookAt(target.position(), worldUp); }

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    Quaternion turn = Euler(eulerDegrees);
    // A turn multiplied on the right acts about the object's own axes, one on the left about world
    // axes.
    if (relativeTo == Space::Self) localRotation(Normalize(_localRotation * turn));
    else rotation(Normalize(turn * rotation()));
}

void Transform::Rotate(const Vector3& axis, float degrees, Space relativeTo) {
    if (relativeTo == Space::Self) localRotation(Normalize(_localRotation * AngleAxis(degrees, axis)));
    else rotation(Normalize(AngleAxis(degrees, axis) * rotation()));
}

void Transform::Translate(const Vector3& translation, Space relativeTo) {
    // TransformDirection ignores scale: moving (0, 0, 1) in Self space covers one world unit even
    // at scale 5.
    position(position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

}  // namespace Engine
