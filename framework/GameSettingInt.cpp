// The integer stored setting.
#include "framework/GameSettingInt.h"

namespace Framework {

// Stores an integer setting unchanged as an integer preference; Load() in the constructor calls
// the two overrides below.
GameSettingInt::GameSettingInt(std::string key, int defaultValue) : GameSetting(std::move(key), defaultValue) {
    Load();
}

void GameSettingInt::SetPlayerPref(int newValue) {
    Engine::PlayerPrefs::SetInt(_key, newValue);
}

int GameSettingInt::GetPlayerPref() {
    return Engine::PlayerPrefs::GetInt(_key, 0);
}

}  // namespace Framework
