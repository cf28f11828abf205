// The secret wall's damage, its break-up, the finding of the area behind it and its restart.
#include "game/SecretDoor.h"

#include "audio/SoundController.h"
#include "enemies/AINode.h"
#include "enemies/CustomAINode.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/Renderer.h"
#include "framework/ObjectTracker.h"
#include "framework/TriggerTracker.h"
#include "game/ScoreController.h"
#include "hud/HUD.h"
#include "hud/Language.h"
#include "player/DamageInfo.h"
#include "player/Player.h"

const Engine::TypeInfo& SecretDoor::Type() {
    static const auto info = Engine::TypeInfo::Define<SecretDoor, DamageReceiver>("SecretDoor")
                                 .Field("_destroyEffect", &SecretDoor::_destroyEffect)
                                 .Field("_customAINode", &SecretDoor::_customAINode)
                                 .Field("_startingHealth", &SecretDoor::_startingHealth)
                                 .Field("_triggerTracker", &SecretDoor::_triggerTracker)
                                 .Message("OnRestartLevel", &SecretDoor::OnRestartLevel);
    return info;
}

void SecretDoor::Start() {
    _health = _startingHealth;
    // The marker's own node, made for it by the grid's bake: the grid node nearest the marker may lie in front of
    // the wall, and closing that would leave the way behind it open.
    if (const CustomAINode* marker = _customAINode.get()) {
        _node = marker->aiNode();
        LevelNodeBlocks::SetClosed(_node, true);
    }
    if (TriggerTracker* tracker = _triggerTracker.get())
        tracker->onTriggerEnter = [self = Engine::Ref<SecretDoor>(this)](Engine::Collider* collider) {
            if (SecretDoor* door = self.get()) door->OnAreaEntered(collider);
        };
}

void SecretDoor::InflictDamage(const std::shared_ptr<DamageInfo>& damageInfo) {
    if (_opened || !damageInfo) return;
    _health -= damageInfo->damageAmount;
    if (_health > 0) return;
    _opened = true;
    StartCoroutine(OpenRoutine(), "OpenRoutine");
}

void SecretDoor::ShowWall(bool shown) {
    if (Engine::Renderer* renderer = sceneObject()->GetComponent<Engine::Renderer>()) renderer->enabled(shown);
    if (Engine::Collider* collider = sceneObject()->GetComponent<Engine::Collider>()) collider->enabled(shown);
}

Engine::Enumerator SecretDoor::OpenRoutine() {
    co_yield nullptr;
    LevelNodeBlocks::SetClosed(_node, false);
    // Recorded as a removed level object, so a restart brings it back; switching it off ends this routine at its
    // next wait, and everything below runs before that.
    ObjectTracker::TrackedDestroy(sceneObject());
    sceneObject()->SetActive(true);
    ShowWall(false);
    if (Engine::ParticleSystem* effect = _destroyEffect.get()) effect->Play();
}

void SecretDoor::OnAreaEntered(Engine::Collider* collider) {
    Player* player = collider ? collider->sceneObject()->GetComponent<Player>() : nullptr;
    if (!player || _doorFoundByAPlayer) return;
    _doorFoundByAPlayer = true;
    if (ScoreController* scores = ScoreController::instance()) scores->secretsFound += 1;
    // A remote player's find counts here but shows and sounds only on its own device.
    if (HUD* hud = player->playerHUD.get()) {
        hud->ShowGenericMessage(Language::Get(FoundMessageKey), {});
        SoundController::FireEvent(FoundSoundEvent, -1);
    }
}

void SecretDoor::OnRestartLevel() {
    _opened = false;
    if (Engine::ParticleSystem* effect = _destroyEffect.get()) {
        for (Engine::ParticleSystem* part : effect->sceneObject()->GetComponentsInChildren<Engine::ParticleSystem>())
            part->Stop();
    }
    _health = _startingHealth;
    _doorFoundByAPlayer = false;
    ShowWall(true);
    // The wall stands again, so the way behind it is shut to the grid as it was at the start.
    if (_node) LevelNodeBlocks::SetClosed(_node, true);
}
