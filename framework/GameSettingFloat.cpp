// The float stored setting.
#include "framework/GameSettingFloat.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace Framework {

// Keeps a float preference, loaded or given its default by the constructor, and prints it
// independently of the device's language.
GameSettingFloat::GameSettingFloat(std::string key, float defaultValue) : GameSetting(std::move(key), defaultValue) {
    Load();
}

std::string GameSettingFloat::ToString() const {
    // NaN and the infinities are named here because to_chars would spell them in its own
    // lower-case form.
    if (std::isnan(_cachedValue)) return "NaN";
    if (std::isinf(_cachedValue)) return _cachedValue < 0 ? "-Infinity" : "Infinity";
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, _cachedValue);
    if (error != std::errc{}) return "0";
    std::string text(buffer, end);
    // Only the exponent mark changes: 1e+20 becomes "1E+20".
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

void GameSettingFloat::SetPlayerPref(float newValue) {
    Engine::PlayerPrefs::SetFloat(_key, newValue);
}

float GameSettingFloat::GetPlayerPref() {
    return Engine::PlayerPrefs::GetFloat(_key, 0.0f);
}

}  // namespace Framework
