// Localised texts: the per-language layout rules over language switches, the shown text of a key, and the lookup of
// each language's fonts, on a small in-memory resource tree. The element is a plain record with the calls the
// toolkit's text element gives the localisation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/EngineTest.h"
#include "hud/Language.h"
#include "hud/LocalizedFontSettings.h"
#include "hud/LocalizedText.h"
#include "tests/game/GameFlowTest.h"

namespace {

using Engine::Resources;
using Engine::Vector3;
using Type = GuiTextOverrideParameters::OverrideType;
using Alignment = GuiTextParameters::AlignmentType;

// The localisation's refresh calls accept any type that has these members, so this record can
// stand in for the real element without a scene or a mesh. Their names and signatures have to keep
// matching what LocalizedText calls, or the tests stop compiling.
struct Element {
    GuiTextLayout current;
    // The name ends in a blank and a language code, the form the font lookup needs to find the
    // same font in another language.
    std::string font = "Title EN";
    std::string shown = "as placed";
    int fontChanges = 0;

    GuiTextLayout layout() const { return current; }
    void layout(const GuiTextLayout& value) { current = value; }
    std::string fontName() const { return font; }
    // The new name is taken from the font asset itself, so a test sees which asset was handed
    // over. The counter tells a repeated change to the same font apart from no change at all,
    // which the name can't show.
    void SetFont(const FontData& data) {
        font = data.font->name();
        ++fontChanges;
    }
    void Text(std::string text) { shown = std::move(text); }
};

GuiTextLayout Layout(float maxWidth, float size, float lineSpacing, float spacing, Vector3 position, int alignment) {
    GuiTextLayout layout;
    layout.maxWidth = maxWidth;
    layout.characterSize = size;
    layout.lineSpacing = lineSpacing;
    layout.characterSpacing = spacing;
    layout.localPosition = position;
    layout.alignment = alignment;
    return layout;
}

// The checks don't stop at the first difference, so a failing rule reports each field it got
// wrong. Floats are compared with a small tolerance because they come out of products and sums.
void ExpectLayout(const GuiTextLayout& actual, const GuiTextLayout& expected, const std::string& what) {
    EXPECT_FLOAT_EQ(actual.maxWidth, expected.maxWidth) << what;
    EXPECT_FLOAT_EQ(actual.characterSize, expected.characterSize) << what;
    EXPECT_FLOAT_EQ(actual.lineSpacing, expected.lineSpacing) << what;
    EXPECT_FLOAT_EQ(actual.characterSpacing, expected.characterSpacing) << what;
    EXPECT_FLOAT_EQ(actual.localPosition.x, expected.localPosition.x) << what;
    EXPECT_FLOAT_EQ(actual.localPosition.y, expected.localPosition.y) << what;
    EXPECT_FLOAT_EQ(actual.localPosition.z, expected.localPosition.z) << what;
    EXPECT_EQ(actual.alignment, expected.alignment) << what;
}

class LocalizedTextTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Language::Reset();
        // Each text carries its language code, a "[br]" mark and an accented letter, so one key
        // serves to check the language, the line breaks and the capitals beyond ASCII.
        for (const char* code : {"EN", "FR", "DE"})
            Resources::AddText(std::string("Languages/") + code + "_0",
                               std::string("<entries><entry name=\"HELLO\">") + code + " hello[br]é</entry></entries>");
        auto settings = std::make_unique<LocalizedFontSettings>();
        // Resources owns the settings once they are added. The pointer stays valid for the test
        // and lets it change the rules of the asset in place, but it must not be deleted.
        _settings = settings.get();
        ASSERT_TRUE(Resources::Add("LocalizedFontSettings", std::move(settings)));
    }
    void TearDown() override {
        Language::Reset();
        EngineTest::TearDown();
    }

    // The localisation as a component on an object of its own, with no text for it to fill in.
    static LocalizedText& MakeText() { return *Engine::SceneObject::Create("Text")->AddComponent<LocalizedText>(); }

    LocalizedFontSettings* _settings = nullptr;
};

TEST_F(LocalizedTextTest, LayoutRulesFollowTheLanguageAndNeverPileUpAcrossSwitches) {
    GuiTextParameters french;  // the global rule for French
    french.maxWidth = 2;
    french.characterSize = 0.5f;
    french.lineSpacing = 2;
    french.characterSpacing = 3;
    french.localPosition = {1, 0, 0};
    // The offset is measured in character sizes, and in the size after the rule has changed it: 1
    // x 0.5 moves the text by 0.5, not by 1.
    french.positionOffsetScale = GuiTextParameters::OffsetScale::CharacterSize;
    french.alignment = Alignment::Center;
    GuiTextParameters german;  // the global rule for German: adds to the width, leaves the alignment
    german.maxWidth = 10;
    german.maxWidthComposeType = GuiTextParameters::ComposeType::Additive;
    _settings->globalModifiers = {{LanguageCode::FR, french}, {LanguageCode::DE, german}};

    GuiTextParameters own;  // the element's own French record
    own.characterSize = 2;
    own.localPosition = {0, 1, 0};

    // Width, size and line spacing are multiplied by default, while character spacing is replaced.
    // French gives 100 x 2 = 200 and a spacing of 3, not 0.5 x 3. German adds to the width, 100 +
    // 10 = 110, and its spacing turns from 0.5 to 1 because an unset spacing in a rule is 1.
    const GuiTextLayout placed = Layout(100, 1, 1, 0.5f, {0, 0, 0}, 0);
    const GuiTextLayout frenchGlobal = Layout(200, 0.5f, 2, 3, {0.5f, 0, 0}, 1);
    const GuiTextLayout germanGlobal = Layout(110, 1, 1, 1, {0, 0, 0}, 0);
    struct Case {
        const char* what;
        std::vector<GuiTextOverrideParameters> records;
        GuiTextLayout inFrench;
    };
    // Compose applies the element's record to the result of the global rule. The size goes 1 x 0.5
    // x 2 = 1, the offsets add up to (0.5, 1), and the width of 200 and the centring survive
    // because the record leaves them alone. The spacing ends at 1, not 3, since the record's unset
    // spacing replaces it.
    const Case cases[] = {
        {"no record: the global rule", {}, frenchGlobal},
        {"DoNotOverride: the global rule alone", {{LanguageCode::FR, Type::DoNotOverride, own}}, frenchGlobal},
        {"Override: the element's record alone", {{LanguageCode::FR, Type::Override, own}},
         Layout(100, 2, 1, 1, {0, 1, 0}, 0)},
        {"Compose: the global rule, then the element's", {{LanguageCode::FR, Type::Compose, own}},
         Layout(200, 1, 2, 1, {0.5f, 1, 0}, 1)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::EN));
        Element element;
        element.current = placed;
        LocalizedText& text = MakeText();
        text.overrideParametersList = c.records;
        // No rule exists for English, so this first refresh must leave the layout as placed. Later
        // refreshes have to start from that placed layout: going from French to German gives 100 +
        // 10 = 110, where working on from the French width would give 210.
        text.UpdateFont(element);
        ExpectLayout(element.current, placed, std::string(c.what) + ", English");
        for (int round = 0; round < 2; ++round) {
            const std::string what = std::string(c.what) + ", round " + std::to_string(round);
            ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::FR));
            text.UpdateFont(element);
            text.UpdateFont(element);  // a second refresh in the same language changes nothing
            ExpectLayout(element.current, c.inFrench, what + ", French");
            ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::DE));
            text.UpdateFont(element);
            ExpectLayout(element.current, germanGlobal, what + ", German");
        }
        ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::EN));
        text.UpdateFont(element);
        ExpectLayout(element.current, placed, std::string(c.what) + ", back in English");
        // The element is back at its placed layout already, so the reset must find nothing to
        // undo. An old parameter set left over from French or German would show here.
        text.ResetToOldParameters(element.current);
        ExpectLayout(element.current, placed, std::string(c.what) + ", reset");
    }
}

TEST_F(LocalizedTextTest, TheShownTextIsTheKeysTextWithLineBreaksAndCapitals) {
    struct Case {
        bool localized;
        const char* key;
        bool capitalize;
        const char* shown;
    };
    // Line breaks and capitals are applied to whatever the store answers, so the message for a
    // missing key is capitalised too and a "#!" key still gets its breaks. Capitals reach beyond
    // ASCII, and the break mark works with them on as well. A text not marked as localised is
    // never written to.
    const Case cases[] = {
        {true, "HELLO", false, "EN hello\né"},
        {true, "HELLO", true, "EN HELLO\nÉ"},
        {true, "ABSENT_key", true, "MISSING LANG:ABSENT_KEY"},
        {true, "#!as is[br]", false, "as is\n"},
        {false, "HELLO", false, "as placed"},
    };
    for (const Case& c : cases) {
        Element element;
        LocalizedText& text = MakeText();
        text._localized = c.localized;
        text._localizedTag = c.key;
        text._capitalize = c.capitalize;
        text.UpdateLocalizedText(element);
        EXPECT_EQ(element.shown, c.shown) << c.key << " " << c.capitalize;
    }
    // This part asks who refreshes the text. The element changes only through UpdateLocalizedText,
    // so after a switch the owner of each text has to call it again.
    Element element;
    LocalizedText& text = MakeText();
    text._localized = true;
    text._localizedTag = "HELLO";
    text.UpdateLocalizedText(element);
    ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::FR));
    EXPECT_EQ(element.shown, "EN hello\né") << "a switch alone refreshes nothing";
    text.UpdateLocalizedText(element);
    EXPECT_EQ(element.shown, "FR hello\né");
}

TEST_F(LocalizedTextTest, EachLanguageFindsItsFontOnceAndRemembersAMiss) {
    // The font is found by its path: "Fonts/", the name without its language, a blank and the
    // code. Only French has one at first, which makes German the miss that the test needs.
    ASSERT_TRUE(Resources::Add("Fonts/Title FR", std::make_unique<Engine::DataAsset>()));
    Element element;
    LocalizedText& text = MakeText();

    text.UpdateFont(element);
    EXPECT_EQ(element.fontChanges, 0) << "the element already uses the English font";

    ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::FR));
    text.UpdateFont(element);
    EXPECT_EQ(element.font, "Title FR");
    EXPECT_EQ(element.fontChanges, 1);
    text.UpdateFont(element);
    EXPECT_EQ(element.fontChanges, 1) << "the French font is kept";

    ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::DE));
    text.UpdateFont(element);
    EXPECT_EQ(element.font, "Title FR") << "no German font: the element keeps its font";
    // The German font is added after the lookup has already failed. Since the miss is remembered,
    // fonts must be in the resources before the first refresh in their language.
    ASSERT_TRUE(Resources::Add("Fonts/Title DE", std::make_unique<Engine::DataAsset>()));
    text.UpdateFont(element);
    EXPECT_EQ(element.font, "Title FR") << "the miss was remembered, not looked up again";

    ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::EN));
    EXPECT_EQ(_settings->FindLocalizedFontData("Title FR", LanguageCode::EN), nullptr) << "no English font exists";
    ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::FR));
    // The name passed in carries the German code, but only the part before it counts. "Title DE"
    // is cut to "Title" and completed with FR, so any language's name of a font leads to the
    // others.
    const FontData* french = _settings->FindLocalizedFontData("Title DE", LanguageCode::FR);
    ASSERT_NE(french, nullptr);
    EXPECT_EQ(french->path, "Fonts/Title FR");
}

TEST_F(LocalizedTextTest, FontNamesCountAsLocalisedOnlyWithABlankAndAKnownCode) {
    struct Case {
        const char* name;
        bool localized;
        std::optional<std::string> fontName;
    };
    // ToFontName cuts the last three characters without looking at them: "TitleFR" becomes "Titl",
    // and " DE" becomes an empty name. Names shorter than three give no value. A result therefore
    // doesn't mean that the font is localised; IsLocalizedFontMaterial decides that, and it wants
    // the blank and refuses "Title IT" although IT is a language code.
    const Case cases[] = {
        {"Title FR", true, "Title"},  {" DE", true, ""},        {"Title IT", false, "Title"},
        {"TitleFR", false, "Titl"},   {"Title_FR", false, "Title"}, {"FR", false, std::nullopt},
        {"", false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocalizedFontSettings::IsLocalizedFontMaterial(c.name), c.localized) << c.name;
        EXPECT_EQ(LocalizedFontSettings::ToFontName(c.name), c.fontName) << c.name;
    }
    EXPECT_EQ(_settings->FindLocalizedFontData("FR", LanguageCode::DE), nullptr) << "a short name finds nothing";
    EXPECT_EQ(LocalizedFontSettings::ToFontLanguage("Title FR"), LanguageCode::FR);
}

// The game's own font settings asset, loaded as the game loads it.
class GameFontSettingsTest : public GameFlowTest {};

TEST_F(GameFontSettingsTest, TheGameSettingsWidenFrenchTexts) {
    // The fixture adds no set-up of its own, so the language state is cleared here and again at
    // the end of the test.
    Language::Reset();
    const LocalizedFontSettings* settings = LocalizedFontSettings::instance();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->defaultLanguage, LanguageCode::EN);
    // Null means that the language has no global rule and texts keep their placed layout, so
    // callers must check before they apply one.
    EXPECT_EQ(settings->GetGlobalModifier(LanguageCode::EN), nullptr);
    const GuiTextParameters* french = settings->GetGlobalModifier(LanguageCode::FR);
    ASSERT_NE(french, nullptr);
    // The alignment is 2 because it differs from both 0 and the 1 of centring, so a rule that set
    // either of them would be noticed.
    GuiTextLayout layout = Layout(100, 1, 1, 1, {0, 0, 0}, 2);
    french->ModifyGuiText(layout);
    // Only the direction is checked, not the amount, so the width in the settings asset can be
    // tuned without touching this test.
    EXPECT_GT(layout.maxWidth, 100.0f);
    EXPECT_EQ(layout.alignment, 2) << "the French rule keeps each element's alignment";
    Language::Reset();
}

}  // namespace
