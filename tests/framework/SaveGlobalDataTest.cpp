// The settings records: the stored element tree, what survives a restart, records of other builds with missing or
// unreadable fields, and the player's name.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/PlayerPrefs.h"
#include "tests/framework/SaveGameTestWorld.h"

namespace {

using Engine::LogLevel;
using Engine::PlayerPrefs;
using Framework::SaveSystem;

// Checks how the players' settings travel between SaveGameManager and their slot in the preference
// store. A test either changes a started manager and saves it, or plants a record with StoreXml
// first and then starts the manager, because the record is read at start. Starting also writes a
// full record back, which some tests read again through SaveSystem::LoadGameData. Of the manager's
// settings, only element 0 goes into this slot.
constexpr int SettingsSlot = SaveGameManager::globalSaveSlot;

// Compared as exact text, so element order, indent, the escaped ampersand and the newline after
// the closing tag all matter. Elements that ChangeSettings doesn't set, such as lookSpring, stand
// at their first values.
constexpr const char* GoldenSettings = R"(<?xml version="1.0" encoding="utf-8"?>
<GlobalSaveData xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <playerName>Ana &amp; Bo</playerName>
  <brightness>1.25</brightness>
  <quality>2</quality>
  <fireButtonOffset>
    <x>-12.5</x>
    <y>40</y>
  </fireButtonOffset>
  <useStaticMoveStick>true</useStaticMoveStick>
  <moveStickOffset>
    <x>0</x>
    <y>0</y>
  </moveStickOffset>
  <lookSensitivity>45</lookSensitivity>
  <invertAim>true</invertAim>
  <lookSpring>false</lookSpring>
  <autoAim>false</autoAim>
  <gamepadConfiguration>LegacySouthPaw</gamepadConfiguration>
  <primaryColourHue>10</primaryColourHue>
  <secondaryColourHue>200</secondaryColourHue>
  <illuminationColourHue>255</illuminationColourHue>
  <shouldShowAds>false</shouldShowAds>
  <voiceChat>true</voiceChat>
  <microphoneEnabled>false</microphoneEnabled>
</GlobalSaveData>
)";

// A stored record with every field set away from its first value except moveStickOffset and the last flags.
void ChangeSettings(GlobalSaveData& settings) {
    // The ampersand has to be escaped in the stored XML and come back as a plain character.
    settings.playerName = "Ana & Bo";
    settings.brightness = 1.25f;
    settings.quality = 2;
    settings.fireButtonOffset = {-12.5f, 40.0f};
    settings.useStaticMoveStick = true;
    settings.lookSensitivity = 45;
    settings.invertAim = true;
    settings.autoAim = false;
    settings.gamepadConfiguration = GamepadConfiguration::LegacySouthPaw;
    settings.primaryColourHue = 10;
    settings.secondaryColourHue = 200;
    settings.illuminationColourHue = 255;
    settings.voiceChat = true;
}

class GlobalSaveDataTest : public SaveGameTest {};

}  // namespace

TEST_F(GlobalSaveDataTest, TheFirstPlayersSettingsAreStoredAsTheirElementTreeAndReadBack) {
    SaveGameManager* manager = StartManager();
    ChangeSettings(*manager->globalSaveData[0]);
    manager->globalSaveData[1]->brightness = 0.5f;  // never stored
    manager->SaveGlobalData();
    EXPECT_EQ(StoredXml(SettingsSlot), GoldenSettings);

    Restart();
    Framework::RegisterTypes();
    manager = StartManager();
    const GlobalSaveData& first = *manager->globalSaveData[0];
    GlobalSaveData expected;
    ChangeSettings(expected);
    EXPECT_EQ(first.playerName, expected.playerName);
    EXPECT_FLOAT_EQ(first.brightness, expected.brightness);
    EXPECT_EQ(first.quality, expected.quality);
    EXPECT_EQ(first.fireButtonOffset, expected.fireButtonOffset);
    EXPECT_TRUE(first.useStaticMoveStick);
    EXPECT_EQ(first.lookSensitivity, 45);
    EXPECT_TRUE(first.invertAim);
    EXPECT_FALSE(first.autoAim);
    EXPECT_EQ(first.gamepadConfiguration, GamepadConfiguration::LegacySouthPaw);
    EXPECT_EQ(first.illuminationColourHue, 255);
    EXPECT_TRUE(first.voiceChat);
    // Element 1 was set to 0.5 before the save, so reading 1.4 after the restart proves that its
    // change was not stored.
    EXPECT_FLOAT_EQ(manager->globalSaveData[1]->brightness, 1.4f);
    EXPECT_EQ(manager->PlayerName(), "Ana & Bo");
}

// Absent fields take their first values, and retiredSetting, which matches no field of the record,
// is skipped without harm to its neighbours.
TEST_F(GlobalSaveDataTest, ARecordMissingNewerFieldsReadsThemAtTheirFirstValues) {
    StoreXml(SettingsSlot, R"(<?xml version="1.0" encoding="utf-8"?>
<GlobalSaveData xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <playerName>Old</playerName>
  <brightness>0.9</brightness>
  <lookSensitivity>12</lookSensitivity>
  <retiredSetting>7</retiredSetting>
</GlobalSaveData>
)");
    SaveGameManager* manager = StartManager();
    const GlobalSaveData& settings = *manager->globalSaveData[0];
    EXPECT_EQ(settings.playerName, "Old");
    EXPECT_FLOAT_EQ(settings.brightness, 0.9f);
    EXPECT_EQ(settings.lookSensitivity, 12);
    EXPECT_TRUE(settings.autoAim);
    EXPECT_EQ(settings.gamepadConfiguration, GamepadConfiguration::Default);
    EXPECT_FALSE(settings.microphoneEnabled);
    // A missing or unknown element is no fault in the record, so the message about reading field
    // by field must not show up.
    EXPECT_FALSE(log().Contains("field by field"));
    // Written back whole at start.
    EXPECT_NE(StoredXml(SettingsSlot).find("<autoAim>true</autoAim>"), std::string::npos);
}

// Each case plants one bad element among good ones and starts the manager on that record. The bad
// field alone falls back to its first value, with a warning in the log.
TEST_F(GlobalSaveDataTest, AnUnreadableFieldKeepsItsFirstValueAndEveryOtherSettingSurvives) {
    struct Case {
        const char* what;
        const char* badElement;
        void (*expectFirstValue)(const GlobalSaveData&);
    };
    // 99999999999 is well-formed but exceeds 2147483647, the 32-bit signed limit. In the vector
    // case y is a readable 3, yet (0, 0) is expected: one bad component sends the whole vector
    // back to its first value.
    const Case cases[] = {
        {"a gamepad layout of a newer build", "<gamepadConfiguration>Touchpad</gamepadConfiguration>",
         [](const GlobalSaveData& s) { EXPECT_EQ(s.gamepadConfiguration, GamepadConfiguration::Default); }},
        {"a number that does not parse", "<quality>high</quality>",
         [](const GlobalSaveData& s) { EXPECT_EQ(s.quality, 1); }},
        {"a number out of range", "<lookSensitivity>99999999999</lookSensitivity>",
         [](const GlobalSaveData& s) { EXPECT_EQ(s.lookSensitivity, 30); }},
        {"a flag that is no flag", "<autoAim>maybe</autoAim>",
         [](const GlobalSaveData& s) { EXPECT_TRUE(s.autoAim); }},
        {"a vector component that does not parse", "<moveStickOffset><x>left</x><y>3</y></moveStickOffset>",
         [](const GlobalSaveData& s) { EXPECT_EQ(s.moveStickOffset, Engine::Vector2(0, 0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        Framework::RegisterTypes();
        // The bad element sits between good ones, so illuminationColourHue after it proves that
        // reading goes on past the failure.
        StoreXml(SettingsSlot, std::string(R"(<?xml version="1.0" encoding="utf-8"?>
<GlobalSaveData xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <playerName>Kept &lt;3</playerName>
  <brightness>2.5</brightness>
  <fireButtonOffset><x>4</x><y>-8</y></fireButtonOffset>
  <invertAim>true</invertAim>
  )") + c.badElement + R"(
  <illuminationColourHue>77</illuminationColourHue>
</GlobalSaveData>
)");
        SaveGameManager* manager = StartManager();
        const GlobalSaveData& settings = *manager->globalSaveData[0];
        EXPECT_EQ(settings.playerName, "Kept <3");
        EXPECT_FLOAT_EQ(settings.brightness, 2.5f);
        EXPECT_EQ(settings.fireButtonOffset, Engine::Vector2(4, -8));
        EXPECT_TRUE(settings.invertAim);
        EXPECT_EQ(settings.illuminationColourHue, 77);
        c.expectFirstValue(settings);
        EXPECT_TRUE(log().Contains("could not be read and keeps its first value", LogLevel::Warning));

        // The record written back at start reads whole again and keeps the player's settings.
        const auto stored = SaveSystem::LoadGameData<GlobalSaveData>(SettingsSlot);
        ASSERT_NE(stored, nullptr);
        EXPECT_FLOAT_EQ(stored->brightness, 2.5f);
        EXPECT_EQ(stored->illuminationColourHue, 77);
    }
}

// Unlike a record with one bad field, these texts are given up as a whole. The first holds a
// readable brightness of 2.5 but lacks its closing tag, and 1.4 is still expected, both in the
// manager and in the slot.
TEST_F(GlobalSaveDataTest, ADamagedRecordIsReplacedByFirstValues) {
    const char* damaged[] = {
        "<GlobalSaveData><brightness>2.5</brightness>",  // not well-formed
        "<SaveGame><currentLevel>E1M1</currentLevel></SaveGame>",  // another record type
    };
    for (const char* xml : damaged) {
        SCOPED_TRACE(xml);
        Restart();
        Framework::RegisterTypes();
        StoreXml(SettingsSlot, xml);
        SaveGameManager* manager = StartManager();
        EXPECT_FLOAT_EQ(manager->globalSaveData[0]->brightness, 1.4f);
        const auto stored = SaveSystem::LoadGameData<GlobalSaveData>(SettingsSlot);
        ASSERT_NE(stored, nullptr);
        EXPECT_FLOAT_EQ(stored->brightness, 1.4f);
    }
}

// The setter changes the settings in memory, and SaveGlobalData puts them in the slot. "Player" is
// what the getter answers for an empty name, not a stored value.
TEST_F(GlobalSaveDataTest, ThePlayerNameReadsPlayerWhileEmptyAndIsStoredByTheNextSave) {
    SaveGameManager* manager = StartManager();
    EXPECT_EQ(manager->PlayerName(), "Player");
    EXPECT_TRUE(manager->UsingEditableName());
    manager->PlayerName("Rook");
    EXPECT_EQ(manager->PlayerName(), "Rook");
    // Using the pointer without a null check relies on the record that the start wrote into the
    // empty slot. Its name is still empty, although the manager already answers Rook.
    EXPECT_EQ(SaveSystem::LoadGameData<GlobalSaveData>(SettingsSlot)->playerName, "");
    manager->SaveGlobalData();
    EXPECT_EQ(SaveSystem::LoadGameData<GlobalSaveData>(SettingsSlot)->playerName, "Rook");
    manager->PlayerName("");
    EXPECT_EQ(manager->PlayerName(), "Player");
}
