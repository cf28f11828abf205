// The face portrait.
#include "hud/HUDFace.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Texture.h"
#include "game/GameSession.h"

// Swaps the HUD portrait between face and helmet and picks the face texture from health.
// UpdateHealth chooses the mesh first, then asks ChooseState for an index and changes the texture
// only when that index changes. The Type functions build their field descriptions once, on first
// call.
const Engine::TypeInfo& HUDFace::FaceState::Type() {
    static const auto info = Engine::TypeInfo::Define<FaceState>("HUDFace::FaceState")
                                 .Field("minHealth", &FaceState::minHealth)
                                 .Field("displayTexture", &FaceState::displayTexture);
    return info;
}

const Engine::TypeInfo& HUDFace::Type() {
    static const auto info = Engine::TypeInfo::Define<HUDFace, Engine::Behaviour>("HUDFace")
                                 .Field("_faceStates", &HUDFace::_faceStates)
                                 .Field("_faceMesh", &HUDFace::_faceMesh)
                                 .Field("_helmetMesh", &HUDFace::_helmetMesh);
    return info;
}

int HUDFace::ChooseState(float health) const {
    if (_faceStates.empty()) return -1;
    int chosen = 0;
    for (int i = 1; i < static_cast<int>(_faceStates.size()); ++i) {
        const int min = _faceStates[static_cast<std::size_t>(i)].minHealth;
        // Index 0 is the fallback, so it must hold the lowest minHealth. With minimums 0, 25 and
        // 50, health 30 gives index 1; on equal minimums the earlier entry stays.
        if (static_cast<float>(min) <= health && min > _faceStates[static_cast<std::size_t>(chosen)].minHealth)
            chosen = i;
    }
    return chosen;
}

void HUDFace::UpdateHealth(float health, bool isMutant) {
    Engine::Renderer* face = _faceMesh.get();
    Engine::Renderer* helmet = _helmetMesh.get();
    // Both the player's flag and the session must say mutant. Returning here leaves _lastHealth
    // alone, so health that changed meanwhile is still picked up once the face is back.
    if (isMutant && GameSession::isMutant()) {
        if (helmet) helmet->enabled(true);
        if (face) face->enabled(false);
        return;
    }
    if (helmet) helmet->enabled(false);
    if (face) face->enabled(true);
    if (health == _lastHealth) return;
    _lastHealth = health;
    const int chosen = ChooseState(health);
    if (chosen < 0 || chosen == _currentFaceState) return;
    _currentFaceState = chosen;
    if (face)
        if (Engine::Material* material = face->material())
            material->mainTexture(_faceStates[static_cast<std::size_t>(chosen)].displayTexture.get());
}
