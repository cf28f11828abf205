// The encounter volume: off until a player enters, on from then until the level restarts.
#include "enemies/EncounterTrigger.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "player/Player.h"

// Keeps the listed objects switched off from Awake until something with a Player component enters,
// then switches them on. _triggered makes later entries do nothing until OnRestartLevel clears it
// and switches the objects off again.
void EncounterTrigger::Awake() {
    SetEncounterActive(false);
}

void EncounterTrigger::OnTriggerEnter(Engine::Collider* other) {
    if (_triggered || !other || !other->sceneObject()->GetComponent<Player>()) return;
    _triggered = true;
    SetEncounterActive(true);
}

void EncounterTrigger::OnRestartLevel() {
    _triggered = false;
    SetEncounterActive(false);
}

// Shared by all three callers. References that resolve to nothing are passed over, so one lost
// object does not stop the others.
void EncounterTrigger::SetEncounterActive(bool active) {
    for (const auto& object : _encounterObjects)
        if (Engine::SceneObject* held = object.get()) held->SetActive(active);
}

const Engine::TypeInfo& EncounterTrigger::Type() {
    static const auto info = Engine::TypeInfo::Define<EncounterTrigger, Engine::Behaviour>("EncounterTrigger")
                                 .Field("_encounterObjects", &EncounterTrigger::_encounterObjects)
                                 .Message("OnRestartLevel", &EncounterTrigger::OnRestartLevel);
    return info;
}
