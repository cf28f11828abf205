// The boolean stored setting.
#include "framework/GameSettingBool.h"

namespace Framework {

// Stores a boolean as an integer preference; Load() in the constructor reaches the store through
// the two overrides below.
GameSettingBool::GameSettingBool(std::string key, bool defaultValue) : GameSetting(std::move(key), defaultValue) {
    Load();
}

void GameSettingBool::SetPlayerPref(bool newValue) {
    Engine::PlayerPrefs::SetInt(_key, newValue ? 1 : 0);
}

bool GameSettingBool::GetPlayerPref() {
    return Engine::PlayerPrefs::GetInt(_key, 0) != 0;
}

}  // namespace Framework
