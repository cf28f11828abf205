// Transform: a scene object's place in the hierarchy and its pose, local and in the world.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

enum class Space { Self, World };

class Transform final : public Component {
public:
    Transform* parent() const { return _parent; }
    // Makes this a child of the parent (null: a root of its scene), keeping its world pose unless told otherwise.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    void parent(Transform* value) { SetParent(value, true); }
    Transform* root() const;
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return _children; }
    // The first direct child of that name, or null.
    Transform* Find(std::string_view childName) const;
    bool IsChildOf(const Transform* other) const;
    int GetSiblingIndex() const;

    Vector3 localPosition() const { return _localPosition; }
    void localPosition(const Vector3& value) {
        _localPosition = value;
        Changed();
    }
    Quaternion localRotation() const { return _localRotation; }
    void localRotation(const Quaternion& value) {
        _localRotation = value;
        Changed();
    }
    Vector3 localScale() const { return _localScale; }
    void localScale(const Vector3& value) {
        _localScale = value;
        Changed();
    }
    Vector3 localEulerAngles() const;
    void localEulerAngles(const Vector3& degrees);

    Vector3 position() const;
    void position(const Vector3& value);
    Quaternion rotation() const;
    void rotation(const Quaternion& value);
    Vector3 eulerAngles() const;
    void eulerAngles(const Vector3& degrees);
    Vector3 lossyScale() const;
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& point) const;
    Vector3 InverseTransformPoint(const Vector3& point) const;
    Vector3 TransformDirection(const Vector3& direction) const;
    Vector3 InverseTransformDirection(const Vector3& direction) const;
    Vector3 TransformVector(const Vector3& vector) const;
    Vector3 InverseTransformVector(const Vector3& vector) const;

    // Turns the forward axis toward the point, the up axis toward worldUp as far as it can.
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3(0, 1, 0));
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3(0, 1, 0));
    // Euler angles in degrees, applied about the local axes (Self) or the world axes.
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float degrees, Space relativeTo = Space::Self);
    void Translate(const Vector3& translation, Space relativeTo = Space::Self);

    // Counts the changes of pose or parent of every transform (a parent change moves the children too): a reader
    // that finds the count as it left it knows that nothing moved meanwhile.
    static std::uint64_t changeCount() { return _changeCount; }
    // Whether this transform or an ancestor changed pose or parent after changeCount() read that value.
    bool ChangedSince(std::uint64_t count) const {
        for (const Transform* t = this; t; t = t->_parent)
            if (t->_changedAt > count) return true;
        return false;
    }

    // Watching, for a reader that follows a few transforms among many (the physics): Watch marks this transform
    // and its ancestors (a parent change marks the new ones), and a change of pose or parent of a marked transform
    // puts it once on a queue that TakeWatchedChanges hands over and empties. A reader walks the watched children
    // of each queued transform to find what moved with it. Marks stay: a transform that no longer matters only
    // costs a queue entry.
    void Watch();
    bool watched() const { return _watched; }
    // Swaps the queue into `changed` (emptied first) and starts a new one.
    static void TakeWatchedChanges(std::vector<Transform*>& changed);

    ~Transform() override;
    static const TypeInfo& Type();

private:
    friend class SceneObject;
    friend class World;
    void Changed() {
        _changedAt = ++_changeCount;
        _worldKnown = false;
        if (_watched && !_queued) {
            _queued = true;
            _watchedChanges.push_back(this);
        }
    }

    static inline std::uint64_t _changeCount = 0;
    static inline std::vector<Transform*> _watchedChanges;
    std::uint64_t _changedAt = 0;  // changeCount() at this transform's last change
    bool _watched = false;
    bool _queued = false;  // on the queue of watched changes
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vector3 _localPosition{0, 0, 0};
    Quaternion _localRotation{1, 0, 0, 0};
    Vector3 _localScale{1, 1, 1};

    // The world matrix and rotation as last worked out, kept until this transform or an ancestor changes: many
    // readers ask for the same transforms each frame, and a deep one would multiply out its whole chain each time.
    // Worked out again, they come out the same to the bit, since the same operations run on the same values.
    bool WorldKnown() const { return _worldKnown && !ChangedSince(_worldAt); }
    void KnowWorld() const;
    mutable bool _worldKnown = false;
    mutable std::uint64_t _worldAt = 0;  // changeCount() when the world pose below was worked out
    mutable Matrix4x4 _worldMatrix{1};
    mutable Quaternion _worldRotation{1, 0, 0, 0};
};

}  // namespace Engine
