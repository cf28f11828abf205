// The end switch's presses, its blow-out and its restart.
#include "game/EndSwitch.h"

#include "audio/MultiAudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/Renderer.h"
#include "framework/LayerPresets.h"
#include "game/LevelManager.h"
#include "player/Actor.h"
#include "player/DamageInfo.h"
#include "player/Player.h"

const Engine::TypeInfo& EndSwitch::Type() {
    static const auto info = Engine::TypeInfo::Define<EndSwitch, DamageReceiver>("EndSwitch")
                                 .Field("_objectsToDisable", &EndSwitch::_objectsToDisable)
                                 .Field("_renderersToRemoveIllum", &EndSwitch::_renderersToRemoveIllum)
                                 .Field("_explosionEffect", &EndSwitch::_explosionEffect)
                                 .Field("_powerDownSound", &EndSwitch::_powerDownSound)
                                 .Field("_powerLoopSound", &EndSwitch::_powerLoopSound)
                                 .Field("_explosionSound", &EndSwitch::_explosionSound)
                                 .Field("_audioSource", &EndSwitch::_audioSource)
                                 .Message("OnRestartLevel", &EndSwitch::OnRestartLevel);
    return info;
}

// Both ways of pressing, a hit and a touch, end here. The flag makes later ones do nothing until
// OnRestartLevel clears it, and the routine's handle is kept so that the restart can stop a
// pending alarm.
void EndSwitch::Press() {
    if (_pressed) return;
    _pressRoutine = StartCoroutine(PressRoutine(), "PressRoutine");
    _pressed = true;
}

void EndSwitch::InflictDamage(const std::shared_ptr<DamageInfo>& damageInfo) {
    const Actor* attacker = damageInfo ? damageInfo->attackingActor.get() : nullptr;
    // The damage amount plays no part: what counts is that the attacking actor's object carries a
    // Player. A hit without damage info or attacker is ignored.
    if (attacker && attacker->sceneObject()->GetComponent<Player>()) Press();
}

void EndSwitch::OnTriggerEnter(Engine::Collider* other) {
    // A touch is judged by the collider's layer alone, unlike a hit, which looks for the Player
    // component.
    if (other && other->sceneObject()->layer() == LayerPresets::Player()) Press();
}

Engine::Enumerator EndSwitch::PressRoutine() {
    if (Engine::ParticleSystem* effect = _explosionEffect.get()) effect->Play();
    for (const auto& object : _objectsToDisable)
        if (object) object->SetActive(false);
    // Headless materials hold no textures: the glow map's strength on the renderer's own copy stands for it.
    for (const auto& renderer : _renderersToRemoveIllum)
        if (renderer)
            if (Engine::Material* own = renderer->material()) own->SetFloat(IllumTexture, 0);
    // The source is stopped before the one-shots start, so that silencing the running loop does
    // not take the explosion and power-down sounds with it.
    if (MultiAudioSource* source = _audioSource.get()) {
        source->Stop();
        if (_explosionSound) source->PlayOneShot(_explosionSound.get(), 1);
        if (_powerDownSound) source->PlayOneShot(_powerDownSound.get(), 1);
    }
    co_yield Engine::WaitForSeconds(AlarmDelay);
    // The level manager is looked up after the wait, since the level may have changed during it.
    if (LevelManager* level = LevelManager::instance()) level->TriggerAlarm();
}

void EndSwitch::OnRestartLevel() {
    // The restart message goes to every object, so a switch that was not pressed leaves its parts
    // as they are.
    if (!_pressed) return;
    _pressed = false;
    // A restart within half a second of the press would otherwise set off the alarm in the
    // restarted level.
    StopCoroutine(_pressRoutine);
    _pressRoutine = {};
    for (const auto& object : _objectsToDisable)
        if (object) object->SetActive(true);
    if (Engine::ParticleSystem* effect = _explosionEffect.get()) effect->Stop();
}
