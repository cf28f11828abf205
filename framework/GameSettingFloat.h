// GameSettingFloat: a stored setting kept as a float preference.
#pragma once

#include "framework/GameSetting.h"

namespace Framework {

class GameSettingFloat final : public GameSetting<float> {
public:
    GameSettingFloat(std::string key, float defaultValue);

    // The shortest text that reads back as the same float, with '.' whatever the device's language.
    std::string ToString() const override;

protected:
    void SetPlayerPref(float newValue) override;
    // A missing key reads 0.
    float GetPlayerPref() override;
};

}  // namespace Framework
