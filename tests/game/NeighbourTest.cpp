// The pieces the game flow leans on: names made safe to show, colours from hues, the menu managers and the dialog.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/NameSanitizer.h"
#include "menus/DialogController.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "player/PlayerColours.h"
#include "tests/game/SessionNetworkTest.h"

TEST(NameSanitizer, RemovesTheMarkupOfShownTexts) {
    struct Case {
        const char* raw;
        const char* shown;
    };
    // Removal repeats until nothing is left to remove: "[b[br]r]" loses its inner tag, becomes
    // "[br]" and then goes too, and "#[br]!Name" first turns into "#!Name". Colour and bracket
    // tags match in either case, and an unclosed colour takes the rest of the text with it.
    const Case cases[] = {
        {"Plain Name", "Plain Name"},
        {"RGBA(1.000, 0.000, 0.000, 1.000)Red", "Red"},
        {"rgba(1,0,0,1)Red", "Red"},
        {"Two[br]Lines", "TwoLines"},
        {"Icon[ICON]Here[icon]", "IconHere"},
        {"<PLAYER> killed <VICTIM_2>", " killed "},
        {"a <b> c", "a <b> c"},  // not a placeholder: lower case
        {"#!UI_KEY", "UI_KEY"},
        {"[b[br]r]", ""},        // markup that removal brings together
        {"#[br]!Name", "Name"},
        {"RGBA(unclosed", ""},
        {"Tab\tNew\nLine\x7f", "TabNewLine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(NameSanitizer::Sanitize(c.raw), c.shown);
    }
}

TEST(NameSanitizer, CapsTheLengthWithoutSplittingACharacter) {
    EXPECT_EQ(NameSanitizer::Sanitize(std::string(100, 'x')).size(), NameSanitizer::MaxLength);
    // 31 ASCII bytes and a two-byte character that would straddle the cap.
    const std::string name = std::string(31, 'a') + "\xC3\xA9" + "tail";
    // The cap is 32 bytes and the accented character would fill bytes 32 and 33, so it is dropped
    // whole and the result stays one byte under the cap.
    const std::string shown = NameSanitizer::Sanitize(name);
    EXPECT_EQ(shown, std::string(31, 'a'));
}

// Bytes that are not well-formed UTF-8 would make a JSON writer throw: each becomes U+FFFD, and valid text stays.
TEST(NameSanitizer, RepairsInvalidUtf8WithReplacementCharacters) {
    const std::string R = "\xEF\xBF\xBD";
    struct Case {
        std::string raw;
        std::string shown;
    };
    // Each bad byte is replaced on its own, so the three bytes of a surrogate give three
    // replacements. After a broken lead byte reading resumes at the very next one, which keeps the
    // "(".
    const Case cases[] = {
        {"\xFF\xFE", R + R},
        {"caf\xC3\xA9", "caf\xC3\xA9"},             // two bytes
        {"\xE2\x82\xAC \xF0\x9F\x98\x80", "\xE2\x82\xAC \xF0\x9F\x98\x80"},  // three and four
        {"ab\xC3", "ab" + R},                       // a sequence cut short at the end
        {"\xC3(", R + "("},                         // a lead byte without its continuation
        {"\x80x", R + "x"},                         // a lone continuation byte
        {"\xC0\xAF", R + R},                        // an overlong slash
        {"\xED\xA0\x80", R + R + R},                // a surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},         // past U+10FFFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(NameSanitizer::Sanitize(c.raw), c.shown);
    }
    // Many bad bytes grow threefold; the cap still holds and cuts no replacement character in two.
    const std::string shown = NameSanitizer::Sanitize(std::string(40, '\xFF'));
    EXPECT_LE(shown.size(), NameSanitizer::MaxLength);
    EXPECT_EQ(shown.size() % 3, 0u);
    // Cleaning a name that is already clean must change nothing, so it may be done more than once.
    EXPECT_EQ(NameSanitizer::Sanitize(shown), shown);
}

TEST(PlayerColours, HuesTurnIntoOpaqueColours) {
    struct Case {
        float hue, saturation, value;
        Engine::Color expected;
    };
    // Hue runs from 0 to 1 and ends on red, where it began. With no saturation the hue is
    // irrelevant and the value gives a grey. In the last row -1, 2, 2 become 0, 1, 1, which is red
    // again.
    const Case cases[] = {
        {0, 1, 1, {1, 0, 0, 1}},          {1.0f / 3, 1, 1, {0, 1, 0, 1}}, {2.0f / 3, 1, 1, {0, 0, 1, 1}},
        {1, 1, 1, {1, 0, 0, 1}},          {0.5f, 0, 0.5f, {0.5f, 0.5f, 0.5f, 1}},
        {0.5f, 1, 1, {0, 1, 1, 1}},       {-1, 2, 2, {1, 0, 0, 1}},  // clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hue << ", " << c.saturation << ", " << c.value);
        const Engine::Color colour = PlayerColours::HsvToColour(c.hue, c.saturation, c.value);
        // A third is not exact in a float, so components are compared within a tolerance. The
        // fourth is alpha, 1 in each row.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(colour[i], c.expected[i], 1e-5f) << "component " << i;
    }
}

TEST_F(GameFlowTest, PlayerColoursTakeTheMetadatasSaturationAndBrightness) {
    const LevelMetadata* metadata = LevelMetadata::instance();
    ASSERT_NE(metadata, nullptr);
    // Hue 0 is red, which makes the sums simple: red equals the brightness, and green is the
    // brightness times one minus the saturation.
    const PlayerColours colours = PlayerColours::CreateFromHues(0, 0, 0);
    const float primaryValue = metadata->defaultCustomizationPrimaryBrightness / 255.0f;
    const float primarySaturation = metadata->defaultCustomizationPrimarySaturation / 255.0f;
    EXPECT_NEAR(colours.primaryColour.r, primaryValue, 1e-5f);
    EXPECT_NEAR(colours.primaryColour.g, primaryValue * (1 - primarySaturation), 1e-5f);
    const float secondaryValue = metadata->defaultCustomizationSecondaryBrightness / 255.0f;
    EXPECT_NEAR(colours.secondaryColour.r, secondaryValue, 1e-5f);
    // The illumination colour ignores the metadata and takes full saturation and brightness.
    EXPECT_EQ(colours.illuminationColour, (Engine::Color{1, 0, 0, 1}));
    // Hues are limited to 0 to 255 before use: 400 counts as 255 and -3 as 0.
    EXPECT_EQ(PlayerColours::CreateFromHues(400, -3, 255), PlayerColours::CreateFromHues(255, 0, 255));
}

TEST_F(SessionNetworkTest, TheFactoryKeepsOneManagerPerLocalPlayer) {
    // The first manager exists before the factory is asked for more, so the test can tell keeping
    // it from making it anew.
    ASSERT_NE(MakePlayerOneMenus(), nullptr);
    MenuManagerFactory* factory = MenuManagerFactory::instance();
    MenuManager* first = factory->GetMenuManager(0);

    factory->RegenerateMenuManagers(9);
    EXPECT_EQ(factory->Count(), MenuManagerFactory::MaxMenuManagers);
    EXPECT_EQ(factory->GetMenuManager(0), first) << "an existing manager is kept";
    for (int i = 0; i < MenuManagerFactory::MaxMenuManagers; ++i) {
        SCOPED_TRACE(i);
        MenuManager* manager = factory->GetMenuManager(i);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->playerIndex(), i);
        // The managers stand 5000 units apart along x, so the third is at 10000 and their menus do
        // not share a place.
        EXPECT_EQ(manager->transform()->position(), (Engine::Vector3{5000.0f * i, 2000, 0}));
        EXPECT_EQ(manager->transform()->parent(), factory->transform());
        ASSERT_NE(manager->dialogController, nullptr);
        EXPECT_EQ(manager->dialogController->sceneObject(), manager->sceneObject()) << "its own dialog";
    }

    session->numLocalPlayers = 2;
    // Without an argument the count comes from the session. The managers beyond it are dropped,
    // and asking for an index past the count gives null.
    factory->RegenerateMenuManagers();
    EXPECT_EQ(factory->Count(), 2);
    EXPECT_EQ(factory->GetMenuManager(2), nullptr);
    EXPECT_EQ(factory->GetMenuManager(4), nullptr);
}

TEST_F(GameFlowTest, ADialogReactionRunsOnceAndAMissingOneCloses) {
    auto* dialog = Engine::SceneObject::Create("Dialog")->AddComponent<DialogController>();
    int oks = 0;
    dialog->ShowDialog("UI_QUESTION", DialogController::DialogType::OkBack, [&] { ++oks; });
    dialog->OkPressed();
    EXPECT_EQ(oks, 1);
    EXPECT_TRUE(dialog->Shown()) << "a reaction that leaves the dialog open";
    // The first press used up the reaction, so this one finds none and closes the dialog instead.
    dialog->OkPressed();
    EXPECT_EQ(oks, 1);
    EXPECT_FALSE(dialog->Shown());

    // The dialog's type decides which items work: an Ok dialog has no back item even when a back
    // reaction is passed.
    dialog->ShowDialog("UI_NOTICE", DialogController::DialogType::Ok, nullptr, [&] { ++oks; });
    EXPECT_FALSE(dialog->backEnabled());
    // A disabled item is not the same as one without a reaction: the press neither runs the
    // reaction nor closes the dialog.
    dialog->BackPressed();
    EXPECT_EQ(oks, 1) << "a disabled item does nothing";
    EXPECT_TRUE(dialog->Shown());
}
