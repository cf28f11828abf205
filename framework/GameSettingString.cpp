// The text stored setting.
#include "framework/GameSettingString.h"

namespace Framework {

// Keeps a text setting in the player preferences; Load runs here because a base constructor would
// not reach this class's override of GetPlayerPref.
GameSettingString::GameSettingString(std::string key, std::string defaultValue)
    : GameSetting(std::move(key), std::move(defaultValue)) {
    Load();
}

void GameSettingString::SetPlayerPref(std::string newValue) {
    Engine::PlayerPrefs::SetString(_key, newValue);
}

std::string GameSettingString::GetPlayerPref() {
    return Engine::PlayerPrefs::GetString(_key, "");
}

}  // namespace Framework
