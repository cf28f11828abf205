// Stored settings: the default written on first use, each kind's stored form, the cache, ISO 8601 dates.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/core/EnumInfo.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/testing/EngineTest.h"
#include "framework/GameSettingBool.h"
#include "framework/GameSettingDate.h"
#include "framework/GameSettingEnum.h"
#include "framework/GameSettingFloat.h"
#include "framework/GameSettingInt.h"
#include "framework/GameSettingString.h"

namespace {

using Engine::PlayerPrefs;
using Framework::GameSettingBool;
using Framework::GameSettingDate;
using Framework::GameSettingFloat;
using Framework::GameSettingInt;
using Framework::GameSettingString;
using namespace std::chrono;

// With no explicit values the members count up from 0, so SouthPaw is stored as 1 and Legacy as 2.
// The enum test at the end checks those integers, and its 7 lies outside them.
enum class Pad { Default, SouthPaw, Legacy };

// 2024-01-02 03:04:05 UTC.
const system_clock::time_point Fixed{seconds{1704164645}};

class StoredSettingsTest : public Engine::Testing::EngineTest {
protected:
    // The base set-up runs first, then the clock and the zone are pinned so that date texts can be
    // compared exactly. At 120 minutes ahead, 03:04:05 UTC is written as 05:04:05+02:00.
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Time::utcNow(Fixed);
        Engine::Time::utcOffset(minutes{120});
    }
};

TEST_F(StoredSettingsTest, TheFirstSettingWritesItsDefaultAndLaterOnesReadTheStore) {
    GameSettingInt first("K", 5);
    EXPECT_EQ(PlayerPrefs::GetInt("K", -1), 5);
    // The key already holds 5, so the 9 is not written. It is kept only as this setting's own
    // default, which Reset writes later.
    GameSettingInt second("K", 9);
    EXPECT_EQ(static_cast<int>(second), 5);
    EXPECT_EQ(second.defaultValue(), 9);
    second.Reset();
    EXPECT_EQ(PlayerPrefs::GetInt("K", -1), 9);
    EXPECT_EQ(static_cast<int>(first), 5) << "each setting reads its cached copy, not the store";
}

TEST_F(StoredSettingsTest, EachKindsStoredForm) {
    GameSettingBool flag("flag", true);
    EXPECT_EQ(PlayerPrefs::GetInt("flag", -1), 1);
    flag.Set(false);
    EXPECT_EQ(PlayerPrefs::GetInt("flag", -1), 0);
    EXPECT_EQ(flag.ToString(), "False");

    // The key has to exist before the setting is constructed; otherwise the constructor would
    // store its default and the 2 would never be read.
    PlayerPrefs::SetInt("two", 2);
    EXPECT_TRUE(static_cast<bool>(GameSettingBool("two", false))) << "any integer but 0 reads true";
    // The default here is true, so a false result shows that an existing key of the wrong type
    // does not fall back to the default.
    PlayerPrefs::SetString("text", "1");
    EXPECT_FALSE(static_cast<bool>(GameSettingBool("text", true))) << "a key of another type reads 0";

    GameSettingFloat scale("scale", 0.25f);
    EXPECT_EQ(PlayerPrefs::GetFloat("scale", -1), 0.25f);
    scale.Set(1e-5f);
    EXPECT_EQ(scale.ToString(), "1E-05");

    GameSettingString name("name", "Player");
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Player");
    // The accented letter is two bytes in UTF-8, and both must survive the store and the cached
    // copy.
    name.Set("Zo\xC3\xAB");
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Zo\xC3\xAB");
    EXPECT_EQ(static_cast<std::string>(name), "Zo\xC3\xAB");
}

TEST_F(StoredSettingsTest, WritesAreNotFlushedButReachTheStoreFileAtShutdown) {
    // Only the difference matters, so the count is taken as a baseline before the first write.
    const int saves = PlayerPrefs::saveCount();
    GameSettingInt volume("volume", 3);
    volume.Set(4);
    EXPECT_EQ(PlayerPrefs::saveCount(), saves);
    Restart();
    // The default 3 differs from the stored 4, so a write lost in the restart would show up as 3.
    EXPECT_EQ(static_cast<int>(GameSettingInt("volume", 3)), 4);
}

TEST_F(StoredSettingsTest, DatesAreStoredAsIso8601WithTheLocalOffset) {
    // The quarter second shows that a fraction is written without trailing zeros, as .25, while
    // the whole second above has no fraction at all.
    const auto later = Fixed + hours{24} + milliseconds{250};
    GameSettingDate date("lastPlayed", Fixed);
    EXPECT_EQ(PlayerPrefs::GetString("lastPlayed"), "2024-01-02T05:04:05+02:00");
    date.Set(later);
    EXPECT_EQ(PlayerPrefs::GetString("lastPlayed"), "2024-01-03T05:04:05.25+02:00");
    EXPECT_EQ(date.ToString(), "2024-01-03T05:04:05.25+02:00");

    Engine::Time::utcOffset(minutes{-330});
    Restart();
    // Setting the offset again keeps the next read independent of whether a restart preserves it.
    // The stored moment is 03:04:05.25 UTC on 3 January; five and a half hours earlier is
    // 21:34:05.25 on the 2nd.
    Engine::Time::utcOffset(minutes{-330});
    GameSettingDate reread("lastPlayed", Fixed);
    EXPECT_EQ(static_cast<system_clock::time_point>(reread), later) << "the same moment under another offset";
    EXPECT_EQ(reread.ToString(), "2024-01-02T21:34:05.25-05:30");
}

TEST_F(StoredSettingsTest, ADateThatDoesNotParseReadsTheCurrentTime) {
    PlayerPrefs::SetString("lastPlayed", "02/01/2024 05:04:05");
    // The default lies four hours before the pinned clock, so a result equal to the clock cannot
    // have come from the default. Reset then writes 23:04:05 UTC of 1 January, which is 01:04:05
    // on the 2nd at +02:00.
    GameSettingDate date("lastPlayed", Fixed - hours{4});
    EXPECT_EQ(static_cast<system_clock::time_point>(date), Engine::Time::utcNow());
    EXPECT_TRUE(log().Contains("is not a date", Engine::LogLevel::Warning));
    date.Reset();
    EXPECT_EQ(PlayerPrefs::GetString("lastPlayed"), "2024-01-02T01:04:05+02:00") << "the default's text";
}

TEST_F(StoredSettingsTest, Iso8601TextsTheParserAcceptsAndRefuses) {
    // The accepted offsets name one moment: 05:04:05 less two hours and 23:04:05 plus four hours
    // are both 03:04:05 UTC. Adding one nanosecond compiles only if the clock counts that finely,
    // and a 64-bit count of nanoseconds spans about 292 years either side of 1970, so the years
    // 9999 and 0000 are out of range.
    const struct {
        const char* text;
        bool accepted;
        system_clock::time_point value;
    } cases[] = {
        {"2024-01-02T03:04:05Z", true, Fixed},
        {"2024-01-02T05:04:05+02:00", true, Fixed},
        {"2024-01-01T23:04:05-04:00", true, Fixed},
        {"2024-01-02T03:04:05.000000001Z", true, Fixed + nanoseconds{1}},
        {"2024-02-29T00:00:00Z", true, system_clock::time_point{sys_days{2024y / February / 29}}},
        {"2023-02-29T00:00:00Z", false, {}},
        {"2024-02-30T00:00:00Z", false, {}},
        {"2024-01-02T24:00:00Z", false, {}},
        {"2024-01-02T03:60:00Z", false, {}},
        {"2024-01-02T03:04:05", false, {}},
        {"2024-01-02 03:04:05Z", false, {}},
        {"2024-01-02T03:04:05.Z", false, {}},
        {"2024-01-02T03:04:05.1234567890Z", false, {}},
        {"2024-01-02T03:04:05+19:00", false, {}},
        {"2024-01-02T03:04:05+0200", false, {}},
        {"2024-01-02T03:04:05Z ", false, {}},
        {"9999-12-31T23:59:59Z", false, {}},
        {"0000-01-01T00:00:00Z", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = GameSettingDate::Parse(c.text);
        // A mismatch has to stop the test here, because reading the value of an empty optional is
        // undefined.
        ASSERT_EQ(parsed.has_value(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(*parsed, c.value);
        }
    }
}

TEST_F(StoredSettingsTest, AnEnumSettingRefusesStoredNumbersThatNameNoMember) {
    Engine::TypeInfo::RegisterEnum(Engine::EnumInfo::Define<Pad>("GamepadConfiguration")
                                       .Value("Default", Pad::Default)
                                       .Value("SouthPaw", Pad::SouthPaw)
                                       .Value("Legacy", Pad::Legacy));
    Framework::GameSettingEnum<Pad> pad("pad", Pad::SouthPaw);
    EXPECT_EQ(PlayerPrefs::GetInt("pad", -1), 1);
    EXPECT_EQ(pad.ToString(), "SouthPaw");
    pad.Set(Pad::Legacy);
    EXPECT_EQ(PlayerPrefs::GetInt("pad", -1), 2);

    PlayerPrefs::SetInt("pad", 7);
    // The fallback, Default, differs from both values stored earlier, so neither of those can pass
    // for it.
    EXPECT_EQ(static_cast<Pad>(Framework::GameSettingEnum<Pad>("pad", Pad::Default)), Pad::Default);
    EXPECT_TRUE(log().Contains("names no member", Engine::LogLevel::Warning));
}

}  // namespace
