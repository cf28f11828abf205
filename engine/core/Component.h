// Component: a part of a scene object. Behaviour adds the enabled flag and the lifecycle calls.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Argument.h"
#include "engine/core/Object.h"

namespace Engine {

class SceneObject;
class Transform;
class TypeInfo;

enum class SendMessageOptions { DontRequireReceiver, RequireReceiver };

class Component : public Object {
public:
    SceneObject* sceneObject() const { return _sceneObject; }
    Transform* transform() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    void SendMessage(std::string_view name, const Argument& argument = {},
                     SendMessageOptions options = SendMessageOptions::RequireReceiver) const;
    void BroadcastMessage(std::string_view name, const Argument& argument = {},
                          SendMessageOptions options = SendMessageOptions::RequireReceiver) const;
    void SendMessageUpwards(std::string_view name, const Argument& argument = {},
                            SendMessageOptions options = SendMessageOptions::RequireReceiver) const;

    static const TypeInfo& Type();

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class World;
    SceneObject* _sceneObject = nullptr;
    bool _awoken = false;
};

}  // namespace Engine
