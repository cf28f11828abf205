// The message trigger's delivery.
#include "game/SendMessageOnTrigger.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "player/Player.h"

// Turns the entry of a collider whose own object carries a Player into a named message to the
// target, with that object as the argument; target and message are fields registered by name.
const Engine::TypeInfo& SendMessageOnTrigger::Type() {
    static const auto info = Engine::TypeInfo::Define<SendMessageOnTrigger, Engine::Behaviour>("SendMessageOnTrigger")
                                 .Field("targetObject", &SendMessageOnTrigger::targetObject)
                                 .Field("message", &SendMessageOnTrigger::message);
    return info;
}

void SendMessageOnTrigger::OnTriggerEnter(Engine::Collider* other) {
    Engine::SceneObject* target = targetObject.get();
    if (!other || !target || message.empty()) return;
    Engine::SceneObject* visitor = other->sceneObject();
    if (!visitor->GetComponent<Player>()) return;
    // A target with no receiver for this name is passed over, since none is required.
    target->SendMessage(message, Engine::Argument(visitor), Engine::SendMessageOptions::DontRequireReceiver);
}
