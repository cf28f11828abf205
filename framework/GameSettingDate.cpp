// The date stored setting and its ISO 8601 text.
#include "framework/GameSettingDate.h"

#include <cstdint>
#include <cstdio>
#include <limits>

#include "engine/core/Time.h"
#include "framework/DebugUtils.h"

namespace Framework {
namespace {

using namespace std::chrono;

// Reads exactly `count` digits.
bool Digits(std::string_view& text, std::size_t count, int& value) {
    // Too short a text fails before value is touched; a wrong character fails with value partly
    // built but the text not advanced.
    if (text.size() < count) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        // For "2024" the value runs 2, 20, 202, 2024.
        value = value * 10 + (c - '0');
    }
    text.remove_prefix(count);
    return true;
}

// Consumes the character only on a match, so after a failed try for 'Z' Parse can still look at
// the same character for a sign.
bool Expect(std::string_view& text, char c) {
    if (text.empty() || text[0] != c) return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

GameSettingDate::GameSettingDate(std::string key, TimePoint defaultValue) : GameSetting(std::move(key), defaultValue) {
    Load();
}

std::string GameSettingDate::ToString() const {
    return Format(_cachedValue, Engine::Time::utcOffset());
}

std::string GameSettingDate::Format(TimePoint value, std::chrono::minutes utcOffset) {
    const auto local = value + utcOffset;
    // Rounds down, not toward zero, so moments before 1970 keep a time of day that is not
    // negative: one hour before the epoch gives 1969-12-31 and 23:00.
    const auto day = floor<days>(local);
    const year_month_day date{day};
    const auto inDay = local - day;
    const auto seconds = floor<std::chrono::seconds>(inDay);
    const auto fraction = duration_cast<nanoseconds>(inDay - seconds).count();
    const hh_mm_ss<std::chrono::seconds> time{seconds};

    char text[64];
    int length = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                               static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                               static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                               static_cast<int>(time.seconds().count()));
    std::string result(text, static_cast<std::size_t>(length));
    // A quarter second is 250000000 ns, printed ".250000000" and trimmed to ".25". A fraction
    // above zero has a nonzero digit, so the trimming stops before the point.
    if (fraction > 0) {
        std::snprintf(text, sizeof text, ".%09lld", static_cast<long long>(fraction));
        std::string digits(text);
        while (digits.back() == '0')
            digits.pop_back();
        result += digits;
    }
    const auto offset = utcOffset.count();
    // The sign is split off first because division and remainder of a negative number are negative
    // too: -330 gives '-', 5 and 30, hence "-05:30".
    const auto magnitude = offset < 0 ? -offset : offset;
    std::snprintf(text, sizeof text, "%c%02d:%02d", offset < 0 ? '-' : '+', static_cast<int>(magnitude / 60),
                  static_cast<int>(magnitude % 60));
    return result + text;
}

// Eats the text from the left, field by field, and checks ranges only once the whole text is
// consumed, so trailing characters fail as well.
std::optional<GameSettingDate::TimePoint> GameSettingDate::Parse(std::string_view text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!Digits(text, 4, y) || !Expect(text, '-') || !Digits(text, 2, mo) || !Expect(text, '-') ||
        !Digits(text, 2, d) || !Expect(text, 'T') || !Digits(text, 2, h) || !Expect(text, ':') ||
        !Digits(text, 2, mi) || !Expect(text, ':') || !Digits(text, 2, s))
        return std::nullopt;
    std::int64_t nanos = 0;
    if (!text.empty() && text[0] == '.') {
        text.remove_prefix(1);
        int count = 0;
        while (!text.empty() && text[0] >= '0' && text[0] <= '9') {
            if (++count > 9) return std::nullopt;
            nanos = nanos * 10 + (text[0] - '0');
            text.remove_prefix(1);
        }
        if (count == 0) return std::nullopt;
        // Scales the digits read to nanoseconds: ".25" gives 25 with count 2, and seven
        // multiplications make 250000000.
        for (int i = count; i < 9; ++i)
            nanos *= 10;
    }
    int offsetMinutes = 0;
    if (!Expect(text, 'Z')) {
        if (text.empty() || (text[0] != '+' && text[0] != '-')) return std::nullopt;
        const int sign = text[0] == '-' ? -1 : 1;
        text.remove_prefix(1);
        int oh = 0, om = 0;
        if (!Digits(text, 2, oh) || !Expect(text, ':') || !Digits(text, 2, om) || oh > 18 || om > 59)
            return std::nullopt;
        // The sign covers hours and minutes together: "-05:30" is -330, not -270.
        offsetMinutes = sign * (oh * 60 + om);
    }
    if (!text.empty()) return std::nullopt;

    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // Seconds stop at 59, so a leap second written as 60 is refused.
    if (y < 1 || !date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    // Whole seconds since 1970 first, checked against what the clock can hold before it is built.
    const std::int64_t localSeconds =
        static_cast<std::int64_t>(sys_days{date}.time_since_epoch().count()) * 86400 + h * 3600 + mi * 60 + s;
    // Local time is UTC plus the offset, so the offset is taken away: 13:45:10 at +02:00 is
    // 11:45:10 UTC.
    const std::int64_t utcSeconds = localSeconds - std::int64_t{offsetMinutes} * 60;
    // One second below the clock's maximum, which leaves room for the fraction added after the
    // check.
    constexpr auto Limit = duration_cast<std::chrono::seconds>(TimePoint::duration::max()).count() - 1;
    if (utcSeconds >= Limit || utcSeconds <= -Limit) return std::nullopt;
    return TimePoint{} + duration_cast<TimePoint::duration>(std::chrono::seconds{utcSeconds}) +
           duration_cast<TimePoint::duration>(nanoseconds{nanos});
}

void GameSettingDate::SetPlayerPref(TimePoint newValue) {
    // The offset is written with the time, so a later change of the device's offset does not move
    // the stored moment.
    Engine::PlayerPrefs::SetString(_key, Format(newValue, Engine::Time::utcOffset()));
}

GameSettingDate::TimePoint GameSettingDate::GetPlayerPref() {
    if (const auto stored = Parse(Engine::PlayerPrefs::GetString(_key, ""))) return *stored;
    DebugUtils::LogWarning("GameSettingDate: the stored value of \"", _key,
                           "\" is not a date; it reads the current time");
    // Load() only caches this value, so the unreadable text stays in the store until the next Set.
    return Engine::Time::utcNow();
}

}  // namespace Framework
