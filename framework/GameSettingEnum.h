// GameSettingEnum: a stored setting of an enumeration, kept as the member's integer value.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/core/EnumInfo.h"
#include "framework/DebugUtils.h"
#include "framework/GameSetting.h"

namespace Framework {

// A stored number that names no member of a registered enumeration reads as the default, with a warning, so a
// damaged store never yields a value the game has no case for.
template <class E>
class GameSettingEnum final : public GameSetting<E> {
    static_assert(std::is_enum_v<E> && !std::is_convertible_v<E, int>,
                  "stored enumerations are scoped, so every stored number is a value");
    static_assert(sizeof(std::underlying_type_t<E>) <= sizeof(int), "the value is stored as an integer preference");

public:
    GameSettingEnum(std::string key, E defaultValue) : GameSetting<E>(std::move(key), defaultValue) { this->Load(); }

    static int EnumToInt(E value) { return static_cast<int>(static_cast<std::underlying_type_t<E>>(value)); }

    std::string ToString() const override { return Engine::EnumToString(this->_cachedValue); }

protected:
    void SetPlayerPref(E newValue) override { Engine::PlayerPrefs::SetInt(this->_key, EnumToInt(newValue)); }

    E GetPlayerPref() override {
        const int stored = Engine::PlayerPrefs::GetInt(this->_key, 0);
        using Underlying = std::underlying_type_t<E>;
        const Engine::EnumInfo* info = Engine::EnumInfo::Of<E>();
        const bool known = info ? info->NameOf(stored).has_value() : std::in_range<Underlying>(stored);
        if (known) return static_cast<E>(static_cast<Underlying>(stored));
        DebugUtils::LogWarning("GameSettingEnum: the stored value ", stored, " of \"", this->_key,
                               "\" names no member; it reads the default");
        return this->_defaultValue;
    }
};

}  // namespace Framework
