// GameSettingDate: a stored setting of a moment in time, kept as ISO 8601 text.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "framework/GameSetting.h"

namespace Framework {

// The text is the local date and time with its offset from UTC ("2024-05-06T13:45:10.25+02:00"), the same on every
// device whatever its language, so a change of the device's language or region never makes a stored date unreadable.
class GameSettingDate final : public GameSetting<std::chrono::system_clock::time_point> {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    GameSettingDate(std::string key, TimePoint defaultValue);

    std::string ToString() const override;

    // The moment as ISO 8601 text at the given offset: seconds always, a fraction only when there is one.
    static std::string Format(TimePoint value, std::chrono::minutes utcOffset);
    // ISO 8601 date and time with seconds, an optional fraction (up to nine digits) and "Z" or an offset; empty when
    // the text is anything else or names no real moment (a 30 February, an hour 24, a year the clock cannot hold).
    static std::optional<TimePoint> Parse(std::string_view text);

protected:
    void SetPlayerPref(TimePoint newValue) override;
    // Text that does not parse (a missing key too) reads the current time, with a warning.
    TimePoint GetPlayerPref() override;
};

}  // namespace Framework
