// CameraController: the level's manager of the local players' cameras and HUDs; so far the list of HUDs.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "framework/SingletonBehaviour.h"

class HUD;

namespace Engine {
class TypeInfo;
}

class CameraController : public SingletonBehaviour<CameraController> {
public:
    // Index = local player index; an entry may be null once its HUD is gone.
    std::vector<Engine::Ref<HUD>> playerHUDs;

    // Runs the action on every local player's HUD that exists, in local index order.
    void EachHUD(const std::function<void(HUD&)>& action) const;
    // Makes each local player's HUD (at x = 5000 x the index, with its dialog box); the player cameras join them
    // with the rendering's cameras.
    void CreatePlayerCameras();
    void DestroyPlayerCameras();

    static const Engine::TypeInfo& Type();
};
