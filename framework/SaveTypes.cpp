// Registers the saved game, the settings record and the save manager; safe to run more than once.
#include "framework/SaveTypes.h"

#include "engine/core/TypeInfo.h"
#include "framework/GlobalSaveData.h"
#include "framework/SaveGame.h"
#include "framework/SaveGameManager.h"

namespace Framework {

void RegisterSaveTypes() {
    Engine::RegisterType<SaveGame::InventorySave>();
    Engine::RegisterType<SaveGame::PlayerSave>();
    Engine::RegisterType<SaveGame>();
    Engine::RegisterType<GlobalSaveData>();
    Engine::RegisterType<SaveGameManager>();
}

}  // namespace Framework
