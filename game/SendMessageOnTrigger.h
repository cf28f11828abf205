// SendMessageOnTrigger: a trigger volume that tells a target object a named message when a player or bot enters it.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {
class SceneObject;
class TypeInfo;
}  // namespace Engine

class SendMessageOnTrigger : public Engine::Behaviour {
public:
    Engine::Ref<Engine::SceneObject> targetObject;
    std::string message;  // the receiving method's name

    static const Engine::TypeInfo& Type();

protected:
    void OnTriggerEnter(Engine::Collider* other) override;
};
