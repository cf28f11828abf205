// The localisation store over small in-memory resource trees (sheets and settings added as text assets), and over
// the game's own sheets: how keys read, how sheets are found and read, which language the game starts in and how a
// switch fails.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Resources.h"
#include "engine/core/TextAsset.h"
#include "engine/testing/EngineTest.h"
#include "game/LevelMetadata.h"
#include "hud/Language.h"
#include "hud/XMLParser.h"
#include "tests/game/GameFlowTest.h"

namespace {

using Engine::LogLevel;
using Engine::Resources;

// Texts go in exactly as given, with no escaping, so a caller writes entities itself and can also
// pass CDATA or broken markup. The pairs stay in a vector, not a map, so that one key can appear
// twice and in a known order.
std::string Sheet(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string xml = "<?xml version=\"1.0\"?>\n<entries>\n";
    for (const auto& [key, text] : entries) xml += "  <entry name=\"" + key + "\">" + text + "</entry>\n";
    return xml + "</entries>\n";
}

// Language keeps its loaded sheets and chosen language in static state, so both ends of each test
// reset it; otherwise a test would read the sheets of the one before. The reset sits inside the
// engine's own set-up and tear-down, while the engine is up.
class LanguageTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Language::Reset();
    }
    void TearDown() override {
        Language::Reset();
        EngineTest::TearDown();
    }
    // A failed assertion here leaves Add alone and not the test that called it, so the test goes
    // on and fails again at the text it can't find.
    static void Add(const std::string& path, const std::string& text) { ASSERT_TRUE(Resources::AddText(path, text)); }
};

TEST_F(LanguageTest, GetReadsTheLoadedSheetsAndShowsEveryGap) {
    // Entities are decoded in a single pass: "&amp;lt;" becomes "&lt;" and is not decoded again to
    // "<". A slash followed by n, not a backslash, is the sheets' own mark for a line break. The
    // repeated key shows which of two entries wins.
    Add("Languages/EN_0", Sheet({{"WORD", "one"},
                                 {"AMP", "fish &amp;lt; chips &amp; &quot;peas&quot; &apos;n&apos; &gt;"},
                                 {"LINES", "two/nlines"},
                                 {"MARKUP", "a[br]b {0} &lt;PLAYER&gt; [ICON]"},
                                 {"TWICE", "first"},
                                 {"TWICE", "later"},
                                 {"CDATA", "x<![CDATA[<b> & c]]>y"},
                                 {"NUMERIC", "&#65;"}}));
    Add("Languages/EN_1", Sheet({{"OTHER", "sheet one"}}));
    struct Case {
        int sheet;
        const char* key;
        const char* text;
    };
    // A key that starts with "#!" is answered with the rest of the key before any sheet is looked
    // at, which is why it works even for sheet 3, which isn't loaded. For other keys the two gaps
    // read differently: an unloaded sheet is named by its number, a key absent from a loaded sheet
    // by the key. "[br]", "{0}" and numeric references such as "&#65;" come back untouched.
    const Case cases[] = {
        {0, "WORD", "one"},
        {1, "OTHER", "sheet one"},
        {0, "#!word", "word"},
        {0, "#!", ""},
        {3, "#!any sheet", "any sheet"},
        {0, "ABSENT", "MISSING LANG:ABSENT"},
        {0, "OTHER", "MISSING LANG:OTHER"},
        {3, "WORD", "MISSING SHEET: 3"},
        {0, "AMP", "fish &lt; chips & \"peas\" 'n' >"},
        {0, "LINES", "two\nlines"},
        {0, "MARKUP", "a[br]b {0} <PLAYER> [ICON]"},
        {0, "TWICE", "later"},
        {0, "CDATA", "x<b> & cy"},
        {0, "NUMERIC", "&#65;"},
    };
    for (const Case& c : cases) EXPECT_EQ(Language::Get(c.sheet, c.key), c.text) << c.sheet << " " << c.key;
    EXPECT_EQ(Language::Get("WORD"), "one") << "the key alone reads sheet 0";
}

TEST_F(LanguageTest, WithNoSheetsKeysPassThroughOrShowTheMissingSheet) {
    // The capture has to be open before the first call to Language, because the sheets are looked
    // for on first use and the error is logged then.
    Engine::LogCapture log;
    EXPECT_EQ(Language::Get("#!word"), "word");
    EXPECT_EQ(Language::Get("WORD"), "MISSING SHEET: 0");
    // With no sheets at all no language can be loaded, and N is what the store reports in that
    // state. It is also the language named as the old one when a first switch fails.
    EXPECT_EQ(Language::CurrentLanguage(), LanguageCode::N);
    EXPECT_TRUE(log.Contains("Please verify that you have the file: Resources/Languages/EN", LogLevel::Error));
}

TEST_F(LanguageTest, SheetsAreProbedUntilTenNumbersInAllHaveBeenMissing) {
    struct Case {
        LanguageCode code;
        std::vector<int> present;
        std::vector<int> loaded;
    };
    // The misses are counted in all, not in a row. For ES the numbers 2 to 4 and 6 to 12 are
    // missing, which makes 3 + 7 = 10, so probing ends at 12 and sheet 13 is never reached. Moving
    // a number in these rows by one can change which side of the limit it falls on.
    const Case cases[] = {
        {LanguageCode::DE, {0, 2}, {0, 2}},
        {LanguageCode::FR, {0, 2, 12}, {0, 2}},            // 1 and 3 to 11 are the ten misses
        {LanguageCode::IT, {0, 1, 5, 12}, {0, 1, 5, 12}},  // 2 to 4 and 6 to 11 are nine: 12 is still probed
        {LanguageCode::ES, {0, 1, 5, 13}, {0, 1, 5}},
    };
    for (const Case& c : cases)
        for (int number : c.present)
            Add("Languages/" + std::string(ToString(c.code)) + "_" + std::to_string(number),
                Sheet({{"N", std::to_string(number)}}));
    for (const Case& c : cases) {
        ASSERT_TRUE(Language::SwitchLanguage(c.code));
        std::vector<int> loaded;
        // Each sheet holds its own number as text, so a match proves that this very sheet was
        // loaded under this number. One that was not loaded answers "MISSING SHEET: n" and drops
        // out. The range runs past 13, the highest number present in the rows.
        for (int number = 0; number < 20; ++number)
            if (Language::Get(number, "N") == std::to_string(number)) loaded.push_back(number);
        EXPECT_EQ(loaded, c.loaded) << ToString(c.code);
    }
}

TEST_F(LanguageTest, TheStartLanguageComesFromTheSettingsAndTheSheetsPresent) {
    // No value in settings means that no settings asset is added, which differs from an asset with
    // too few lines. A null logged means that the row must produce no error at all, not that
    // errors are ignored.
    struct Case {
        const char* what;
        std::optional<std::string> settings;
        std::vector<const char*> languages;
        LanguageCode start;
        const char* logged;
    };
    // The settings hold two lines: a first line of 1 tries English before the default, and the
    // second line names the default. Rows that list DE beside EN tell the fallbacks apart, since
    // the first available language is then DE and not English. The CRLF rows work the same way: a
    // carriage return left on "fr" would make the code unknown and start the game in DE.
    const Case cases[] = {
        {"no settings: English when it has sheets", std::nullopt, {"EN", "FR"}, LanguageCode::EN, nullptr},
        {"no settings and no English: the first available", std::nullopt, {"DE", "FR"}, LanguageCode::DE,
         "Switched to DE instead"},
        {"a first line other than 1 uses the default, named in any case", "0\nfr\n", {"EN", "FR"}, LanguageCode::FR,
         nullptr},
        {"a first line 1 prefers English", "1\nFR\n", {"EN", "FR"}, LanguageCode::EN, nullptr},
        {"a first line 1 without English uses the default", "1\nFR\n", {"FR"}, LanguageCode::FR, nullptr},
        {"CRLF line ends read as the same lines", "0\r\nfr\r\n", {"DE", "EN", "FR"}, LanguageCode::FR, nullptr},
        {"CRLF and a first line 1", "1\r\nFR\r\n", {"DE", "EN", "FR"}, LanguageCode::EN, nullptr},
        {"an unknown default falls to the first available", "0\nXX\n", {"DE", "EN"}, LanguageCode::DE,
         "ERORR: There is no language: [XX]"},
        {"a default without sheets falls to the first available", "0\nIT\n", {"DE", "EN"}, LanguageCode::DE,
         "Could not switch from language N to IT"},
        {"one line only counts as no settings", "0", {"DE", "EN"}, LanguageCode::EN, nullptr},
    };
    for (const Case& c : cases) {
        Restart();  // a fresh resource tree for each row
        // Restart replaces the resources but the store would still hold the last row's language,
        // so it has to be reset as well. The next call to Language then makes the choice anew from
        // this row's assets.
        Language::Reset();
        if (c.settings) Add("Languages/settings", *c.settings);
        for (const char* code : c.languages) Add(std::string("Languages/") + code + "_0", Sheet({{"CODE", code}}));
        // CurrentLanguage below is the call that picks and loads the start language, so the
        // capture must already be listening when it runs.
        Engine::LogCapture log;
        EXPECT_EQ(Language::CurrentLanguage(), c.start) << c.what;
        // The sheet's text is its own language code. This checks that the texts loaded belong to
        // the language reported, which the code returned by CurrentLanguage alone would not show.
        EXPECT_EQ(Language::Get("CODE"), ToString(c.start)) << c.what;
        // The start language is stored in the preferences too, including one reached by a
        // fallback, so the stored value names the language really loaded and not the one the
        // settings asked for.
        EXPECT_EQ(Engine::PlayerPrefs::GetString(Language::LastLanguageKey), ToString(c.start)) << c.what;
        if (c.logged)
            EXPECT_TRUE(log.Contains(c.logged, LogLevel::Error)) << c.what;
        else
            EXPECT_EQ(log.Count(LogLevel::Error), 0) << c.what;
    }
}

TEST_F(LanguageTest, SwitchingLoadsAnotherLanguageOrFailsKeepingTheLoadedOne) {
    Add("Languages/EN_0", Sheet({{"HELLO", "Hello"}}));
    Add("Languages/FR_0", Sheet({{"HELLO", "Bonjour"}}));
    Add("Languages/FR_1", Sheet({{"MORE", "Encore"}}));
    EXPECT_EQ(Language::GetLanguages(), (std::vector<std::string>{"EN", "FR"}));
    EXPECT_EQ(Language::Get("HELLO"), "Hello");

    EXPECT_TRUE(Language::SwitchLanguage("fr"));
    EXPECT_EQ(Language::CurrentLanguage(), LanguageCode::FR);
    EXPECT_EQ(Language::Get("HELLO"), "Bonjour");
    EXPECT_EQ(Language::Get(1, "MORE"), "Encore");
    // The key is spelled out here instead of using Language::LastLanguageKey, so a change to the
    // constant fails this test. A new key would no longer find a choice that a player has already
    // stored.
    EXPECT_EQ(Engine::PlayerPrefs::GetString("R7K_lastLanguage"), "FR");

    Engine::LogCapture log;
    // DE has no sheets in this tree. The switch has to find that out before it lets go of the
    // French texts, or the lookup after it would show a gap.
    EXPECT_FALSE(Language::SwitchLanguage(LanguageCode::DE));
    EXPECT_TRUE(log.Contains("Could not switch from language FR to DE", LogLevel::Error));
    EXPECT_EQ(Language::Get("HELLO"), "Bonjour") << "a failed switch keeps the loaded texts";

    // English has only sheet 0 while French had 0 and 1. If a switch merely wrote over the sheets
    // it finds, the French sheet 1 would still answer here.
    EXPECT_TRUE(Language::SwitchLanguage(LanguageCode::EN));
    EXPECT_EQ(Language::Get(1, "MORE"), "MISSING SHEET: 1") << "a switch replaces every sheet";
    // Turning a string into a code doesn't switch the language. An unknown one gives EN together
    // with an error that quotes it in capitals, so a caller always gets a code it can use.
    EXPECT_EQ(Language::GetLanguageEnum("zz"), LanguageCode::EN);
    EXPECT_TRUE(log.Contains("ERORR: There is no language: [ZZ]", LogLevel::Error));
}

TEST_F(LanguageTest, AddingALineToASetLogsItsLengthAndEachCharacterInDevelopmentBuildsOnly) {
    // "A", a two-byte "n" with a tilde, a three-byte euro sign, a stray continuation byte (which counts as the
    // character of its value), "A" again.
    const std::string line = "A\xC3\xB1\xE2\x82\xAC\x80" "A";
    // The length counts characters, not bytes: the line has 1 + 2 + 3 + 1 + 1 = 8 bytes but 5
    // characters. The stray byte 0x80 is written back as valid UTF-8, C2 80, and the second "A" is
    // logged although the set already holds it.
    const std::vector<std::string> logged = {"length: 5", "A", "\xC3\xB1", "\xE2\x82\xAC", "\xC2\x80", "A"};
    for (const bool development : {true, false}) {
        SCOPED_TRACE(development ? "development build" : "release build");
        Engine::Application::isDevelopmentBuild(development);
        Engine::LogCapture capture;
        // The z is there beforehand to show that the call adds to the set and does not clear it.
        // The set is filled in both kinds of build; only the logging depends on the build.
        std::set<char32_t> characters{U'z'};
        Language::AddStringToSet(line, characters);
        EXPECT_EQ(characters, (std::set<char32_t>{U'A', U'z', 0xF1, 0x20AC, 0x80}));
        std::vector<std::string> lines;
        for (const Engine::LogEntry& entry : capture.entries())
            if (entry.level == LogLevel::Log) lines.push_back(entry.text);
        EXPECT_EQ(lines, development ? logged : std::vector<std::string>{});
    }
    // The build kind is a setting of the whole process and the loop leaves it at release, so it is
    // put back for the tests that follow.
    Engine::Application::isDevelopmentBuild(true);
}

// A code of any length is quoted by its start only, so one line of the log stays one short line.
TEST_F(LanguageTest, AnUnknownLongCodeIsQuotedByItsStart) {
    Engine::LogCapture log;
    Language::GetLanguageEnum(std::string(3000, 'q'));
    // The count is asserted, not just expected, because back() on an empty list would be
    // undefined.
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    const std::string& line = log.entries().back().text;
    EXPECT_EQ(line.rfind("ERORR: There is no language: [QQQQ", 0), 0u) << line;
    EXPECT_LE(line.size(), std::string("ERORR: There is no language: [...]").size() + 40) << line;
}

TEST_F(LanguageTest, MalformedSheetsKeepWhatCanBeRead) {
    // The entry without a name is skipped with a warning and the ones around it still load. The
    // second closing tag has nothing to close and ends the reading, so C is lost although its own
    // markup is complete.
    Add("Languages/EN_0", "<entries><entry name=\"A\">a</entry><entry>no key</entry><entry name=\"B\">b</entry>"
                          "</entries></entries><entry name=\"C\">c</entry>");
    Add("Languages/EN_1", "<other><entry name=\"D\">d</entry></other>");
    Add("Languages/EN_2", "<entries name=\"x\"><entry name=\"E\">e</entry></entries><entries><entry "
                          "name=\"F\">f</entry></entries>");
    Engine::LogCapture log;
    EXPECT_EQ(Language::Get("A"), "a");
    EXPECT_EQ(Language::Get("B"), "b");
    EXPECT_EQ(Language::Get("C"), "MISSING LANG:C") << "reading stops at the extra closing tag";
    EXPECT_EQ(Language::Get(1, "D"), "MISSING LANG:D") << "a sheet without entries loads empty";
    EXPECT_EQ(Language::Get(2, "E"), "e");
    EXPECT_EQ(Language::Get(2, "F"), "MISSING LANG:F") << "only the first entries element is read";
    EXPECT_TRUE(log.Contains("has no name; it is skipped", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("Languages/EN_1 has no entries element", LogLevel::Warning));
}

// The game's own sheets, read as the game reads them: every language has every key, and the game's metadata finds
// the texts of its levels, maps and modes through the store.
class GameLanguageTest : public GameFlowTest {
protected:
    void SetUp() override {
        GameFlowTest::SetUp();
        Language::Reset();
    }
    void TearDown() override {
        Language::Reset();
        GameFlowTest::TearDown();
    }
};

// Reads a sheet straight through the parser and past the Language store, so that the keys of two
// languages can be compared without switching. A missing sheet gives an empty map, entries without
// a name are left out, and a repeated key keeps its last text, as in the store.
std::map<std::string, std::string> Entries(const std::string& path) {
    std::map<std::string, std::string> entries;
    const auto* text = Resources::Load<Engine::TextAsset>(path);
    if (!text) return entries;
    const XMLNode root = XMLParser().Parse(text->text());
    if (const XMLNodeList* list = root.GetNodeList("entries>0>entry"))
        for (const auto& entry : *list)
            if (const std::string* key = entry->attribute("name")) entries[*key] = entry->text();
    return entries;
}

TEST_F(GameLanguageTest, TheGameStartsInEnglishAndEveryLanguageHasEveryKey) {
    EXPECT_EQ(Language::GetLanguages(), (std::vector<std::string>{"EN", "FR"}));
    EXPECT_EQ(Language::CurrentLanguage(), LanguageCode::EN);
    for (int sheet : {0, 1}) {
        const auto english = Entries("Languages/EN_" + std::to_string(sheet));
        const auto french = Entries("Languages/FR_" + std::to_string(sheet));
        // Two empty sheets would have equal keys, so English must have some. A missing French
        // sheet then fails the comparison below. Both maps are sorted by key, so the entries may
        // stand in a different order in the two files.
        ASSERT_FALSE(english.empty()) << sheet;
        std::vector<std::string> englishKeys, frenchKeys;
        for (const auto& [key, text] : english) englishKeys.push_back(key);
        for (const auto& [key, text] : french) frenchKeys.push_back(key);
        EXPECT_EQ(englishKeys, frenchKeys) << sheet;
    }
    for (const char* key : {"UI_DIALOG_OK", "UI_DIALOG_BACK", "HUD_DOUBLE_KILL", "DLG_BOSS_DESTRUCT", "TUT_ESCAPE",
                            "UI_ERROR_FAILEDTOCONNECT_TIMEOUT", "UI_SLOT"})
        EXPECT_FALSE(Language::Get(key).starts_with("MISSING")) << key;
    EXPECT_EQ(Language::Get("UI_MULTIPLAYER_FIRST_TO_X_WINS"), "First to {0} wins!");
    ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::FR));
    EXPECT_EQ(Language::Get("UI_MULTIPLAYER_FIRST_TO_X_WINS"), "Le premier à {0} gagne !");
}

TEST_F(GameLanguageTest, TheMetadataReadsItsLevelMapAndModeTextsThroughTheStore) {
    const LevelMetadata* levels = LevelMetadata::instance();
    ASSERT_NE(levels, nullptr);
    const auto mp01 = levels->GetMultiplayerDetails("MP01");
    ASSERT_NE(mp01, nullptr);
    EXPECT_EQ(mp01->displayName(), "Foundry");
    for (const char* scene : {"E1M1", "E1M2", "E1M3"}) {
        const auto level = levels->GetCurrentLevel(scene);
        ASSERT_NE(level, nullptr) << scene;
        EXPECT_FALSE(Language::Get(level->levelIntroDialog).starts_with("MISSING")) << scene;
    }
    // The map details were fetched while English was on and are not fetched again. The French name
    // shows that displayName looks its text up at each call, so a switch needs no reload of the
    // metadata.
    ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::FR));
    EXPECT_EQ(mp01->displayName(), "Fonderie");
}

// A map or level added to the metadata without its texts shows "MISSING LANG:" on the vote, the map menu or the
// level's intro line: every one the metadata lists finds its text in every language.
TEST_F(GameLanguageTest, EveryMapAndLevelOfTheMetadataHasItsTextsInEveryLanguage) {
    const LevelMetadata* levels = LevelMetadata::instance();
    ASSERT_NE(levels, nullptr);
    // With no maps the loop below would pass without checking anything.
    ASSERT_FALSE(levels->multiplayerMaps.empty());
    // The languages are listed by hand. One added to the game must be added here as well, or its
    // gaps go unseen by this test.
    for (const LanguageCode code : {LanguageCode::EN, LanguageCode::FR}) {
        ASSERT_TRUE(Language::SwitchLanguage(code));
        for (const auto& map : levels->multiplayerMaps) {
            ASSERT_NE(map, nullptr);
            EXPECT_FALSE(map->displayName().starts_with("MISSING")) << map->sceneName << ": " << map->nameTag;
        }
        for (const auto& episode : levels->episodes)
            for (const auto& level : episode.levels) {
                // A level may have no intro line, and then there is no key to look up. An empty
                // slot in the episode is passed over in the same way.
                if (!level || level->levelIntroDialog.empty()) continue;
                EXPECT_FALSE(Language::Get(level->levelIntroDialog).starts_with("MISSING"))
                    << level->sceneName << ": " << level->levelIntroDialog;
            }
    }
}

}  // namespace
