// The cinematic actor: its own coloured copy of the body's material and the weapon model it holds.
#include "game/CinematicPlayer.h"

#include "engine/animation/Animation.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "game/LevelMetadata.h"
#include "player/Player.h"

// Dresses an actor once at start in one of the two default player colour sets, then lets the boss
// level's cinematic place it, play its animation and choose its weapon model.
const Engine::TypeInfo& CinematicPlayer::Type() {
    static const auto info = Engine::TypeInfo::Define<CinematicPlayer, Engine::Behaviour>("CinematicPlayer")
                                 .Field("_playerAnim", &CinematicPlayer::_playerAnim)
                                 .Field("_weapons", &CinematicPlayer::_weapons)
                                 .Field("_characterMesh", &CinematicPlayer::_characterMesh)
                                 .Field("_playerIndex", &CinematicPlayer::_playerIndex);
    return info;
}

// Without a mesh or level metadata the body keeps the material it was given. Colouring a copy
// matters because other renderers may share the original.
void CinematicPlayer::Start() {
    Engine::Renderer* body = _characterMesh.get();
    const LevelMetadata* metadata = LevelMetadata::instance();
    if (!body || !metadata) return;
    // material() makes the renderer's own copy and puts it back on the body.
    if (Engine::Material* copy = body->material())
        Player::SetPlayerMaterial(copy, _playerIndex == 0 ? metadata->defaultPlayer1Colours
                                                          : metadata->defaultPlayer2Colours);
}

// The range check comes before the loop, so a bad index leaves the current model showing instead
// of hiding them all. With three models, index 1 sets them off, on, off; empty slots are skipped.
void CinematicPlayer::SetWeapon(int index) {
    if (index < 0 || index >= static_cast<int>(_weapons.size())) return;
    for (int i = 0; i < static_cast<int>(_weapons.size()); ++i)
        if (Engine::SceneObject* model = _weapons[i].get()) model->SetActive(i == index);
}

Engine::Animation* CinematicPlayer::anim() const { return _playerAnim.get(); }
