// GameSettingBool: a stored setting kept as the integer 1 or 0.
#pragma once

#include "framework/GameSetting.h"

namespace Framework {

class GameSettingBool final : public GameSetting<bool> {
public:
    GameSettingBool(std::string key, bool defaultValue);

    std::string ToString() const override { return _cachedValue ? "True" : "False"; }

protected:
    void SetPlayerPref(bool newValue) override;
    // Any stored integer but 0 reads true; a missing key reads 0.
    bool GetPlayerPref() override;
};

}  // namespace Framework
