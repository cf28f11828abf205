// The walk from a hit object up to the receiver that takes the hit.
#include "player/DamageReceiver.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

DamageReceiver* DamageReceiver::GetDamageReceiver(const Engine::SceneObject* sceneObject) {
    for (const Engine::SceneObject* current = sceneObject; current;) {
        // Only the first receiver is offered: a second one on the same object never takes hits.
        DamageReceiver* receiver = current->GetComponent<DamageReceiver>();
        if (receiver && receiver->enabled()) return receiver;
        const Engine::Transform* parent = current->transform()->parent();
        current = parent ? parent->sceneObject() : nullptr;
    }
    return nullptr;
}

const Engine::TypeInfo& DamageReceiver::Type() {
    static const auto info = Engine::TypeInfo::Define<DamageReceiver, Engine::Behaviour>("DamageReceiver");
    return info;
}
