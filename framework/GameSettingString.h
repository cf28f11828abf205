// GameSettingString: a stored setting kept as a text preference.
#pragma once

#include "framework/GameSetting.h"

namespace Framework {

class GameSettingString final : public GameSetting<std::string> {
public:
    GameSettingString(std::string key, std::string defaultValue);

    std::string ToString() const override { return _cachedValue; }

protected:
    void SetPlayerPref(std::string newValue) override;
    // A missing key reads empty text.
    std::string GetPlayerPref() override;
};

}  // namespace Framework
