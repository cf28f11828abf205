// GameSettingInt: a stored setting kept as an integer preference.
#pragma once

#include "framework/GameSetting.h"

namespace Framework {

class GameSettingInt final : public GameSetting<int> {
public:
    GameSettingInt(std::string key, int defaultValue);

    std::string ToString() const override { return std::to_string(_cachedValue); }

protected:
    void SetPlayerPref(int newValue) override;
    // A missing key reads 0.
    int GetPlayerPref() override;
};

}  // namespace Framework
