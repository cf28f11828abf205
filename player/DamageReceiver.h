// DamageReceiver: the one entry point through which anything in a level takes a hit, and how a hit finds it.
#pragma once

#include <memory>

#include "engine/core/Behaviour.h"

struct DamageInfo;

namespace Engine {
class SceneObject;
class TypeInfo;
}  // namespace Engine

class DamageReceiver : public Engine::Behaviour {
public:
    // Applies one hit; the receiver may change the record's damage amount. A null record is ignored.
    virtual void InflictDamage(const std::shared_ptr<DamageInfo>& damageInfo) = 0;

    // The receiver that takes a hit on the object: its first receiver when that one is enabled, otherwise the
    // nearest ancestor's, found the same way; null when none is found up to the root.
    static DamageReceiver* GetDamageReceiver(const Engine::SceneObject* sceneObject);

    static const Engine::TypeInfo& Type();
};
