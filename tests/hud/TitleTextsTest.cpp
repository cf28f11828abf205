// The title's texts and logo as the game shows them (the menu manager's logo and main menu): each text shows its
// key's text from the language store, takes its language's font and layout rule when refreshed after a switch (and
// gives them back exactly on the way back), and the logo follows every switch. Also the game's fonts against its
// sheets.
#include <gtest/gtest.h>

#include "menus/Menu.h"
#include "menus/TitleMenu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiFont.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"
#include "engine/rendering/Material.h"
#include "menus/Menu.h"
#include "menus/TitleMenu.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "hud/Language.h"
#include "hud/LocalizedText.h"
#include "hud/StringExtensions.h"
#include "tests/game/GameFlowTest.h"

namespace {

using Engine::GuiFont;
using Engine::GuiText;
using Engine::Resources;
using Engine::Vector3;

// Runs the real title scene inside the engine of GameFlowTest and compares what its texts and logo
// hold with what the language store and the resources give. A test first calls LoadTitle, which
// steps frames until the main menu is visible, then reads live components through the static
// helpers. Expected texts come from the store in its current language, so they change with a
// switch even while the texts on screen do not. That language is shared state beyond one test,
// which is why both set-up and tear-down reset it.
class TitleTextsTest : public GameFlowTest {
protected:
    void SetUp() override {
        GameFlowTest::SetUp();
        Language::Reset();  // the store outlives an engine: start each test from the sheets
    }
    // The reset comes while the engine is still up, so a test that ends in French or German does
    // not hand its language to the next one.
    void TearDown() override {
        Language::Reset();
        GameFlowTest::TearDown();
    }

    // A failed ASSERT returns from this helper alone and needs its void return type; the calling
    // test goes on with its next line.
    void LoadTitle() {
        Engine::SceneManager::LoadScene("MainMenu");
        Step(2);
        ASSERT_EQ(Engine::SceneManager::GetActiveScene().name(), "MainMenu");
        // The main menu comes in through player 1's manager a few frames after the load.
        const TitleMenu* title = TitleMenu::instance();
        ASSERT_NE(title, nullptr);
        const MenuManagerFactory* factory = MenuManagerFactory::instance();
        // A missing factory becomes a null manager here, so the assertion below reports it instead
        // of the test crashing.
        const MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
        ASSERT_NE(manager, nullptr);
        const Menu* main = manager->pauseMenu.get();
        // Steps only while the menu is hidden, for at most 120 frames. The pointer is read once
        // before the loop, so the manager must already hold its menu here; with a null menu all
        // 120 frames run and the assertion then fails.
        for (int frame = 0; frame < 120 && !(main && main->isVisible()); ++frame) Step();
        ASSERT_TRUE(main && main->isVisible());
    }

    static std::vector<LocalizedText*> Texts() { return Engine::FindObjectsOfType<LocalizedText>(); }
    // Null means either that no object has this name or that the object has no LocalizedText.
    static LocalizedText* Named(const std::string& name) {
        Engine::SceneObject* object = Engine::SceneObject::Find(name);
        return object ? object->GetComponent<LocalizedText>() : nullptr;
    }
    // Stands in for the refresh that has to follow a switch, since switching alone leaves the
    // texts as they were.
    static void RefreshAll() {
        for (LocalizedText* text : Texts())
            text->RefreshLocalizedTag();
    }
    // Looks up the text's own sheet and tag in the current language and turns the line break
    // marker into a real one: a stored "A[br]B" is expected as A, a line break, B.
    static std::string Shown(const LocalizedText& text) {
        return StringExtensions::ReplaceAll(Language::Get(text._sheetContainingTag, text.LocalizedTag()), "[br]", "\n");
    }
    // The logo tests compare material pointers, so they rely on a repeated load of one path giving
    // the same object.
    static const Engine::Material* LogoMaterial() {
        Engine::SceneObject* logo = Engine::SceneObject::Find("Logo");
        return logo ? logo->GetComponent<Engine::GuiSprite>()->material() : nullptr;
    }
    static const Engine::Material* LogoFor(const char* code) {
        return Resources::Load<Engine::Material>(std::string("Languages/Assets/") + code + "/TitleLogo");
    }
};

TEST_F(TitleTextsTest, TheTitleShowsEachTextOfItsKeyFromTheStore) {
    LoadTitle();
    const std::vector<LocalizedText*> texts = Texts();
    // Continue, load game and back to title are off with no saved game.
    ASSERT_GE(texts.size(), 4u) << "the main menu's items that are on";
    for (const LocalizedText* text : texts) {
        const GuiText* shown = text->guiText();
        ASSERT_NE(shown, nullptr) << text->LocalizedTag();
        EXPECT_TRUE(text->localized()) << text->LocalizedTag();
        EXPECT_EQ(shown->text(), Shown(*text));
        // Needed beside the comparison above: for an unknown key the store's replacement text
        // could be on both sides and still compare equal.
        EXPECT_FALSE(shown->text().starts_with("MISSING")) << shown->text();
        EXPECT_TRUE(shown->layout().missing.empty()) << text->LocalizedTag() << ": the English font lacks a letter";
    }
    // The first localised text must follow the same order as the object search, whose first result
    // it is compared with.
    EXPECT_EQ(LocalizedText::FirstLocalizedGuiText(), texts.front()->guiText());

    // Every key the title shows is in the other language's sheets too.
    ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::FR));
    // Shown reads the store directly, so the French sheets are checked here without refreshing a
    // single text.
    for (const LocalizedText* text : texts)
        EXPECT_FALSE(Shown(*text).starts_with("MISSING")) << text->LocalizedTag();
}

TEST_F(TitleTextsTest, TextsTakeTheirLanguagesFontAndRuleWhenRefreshedAndGiveThemBackExactly) {
    LoadTitle();
    LocalizedText* item = Named("NewGame");
    ASSERT_NE(item, nullptr);
    GuiText& text = *item->guiText();
    // The English size, width and position are taken before any switch; all later expectations are
    // worked out from these three.
    const float size = text.characterSize;
    const float width = text.maxWidth;
    const Vector3 position = text.transform()->localPosition();
    EXPECT_EQ(LogoMaterial(), LogoFor("EN"));

    // This switch has no refresh after it, which separates what follows by itself (the logo) from
    // what waits for a refresh (the text).
    ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::FR));
    EXPECT_EQ(text.text(), "New game") << "a switch alone refreshes no text";
    EXPECT_EQ(LogoMaterial(), LogoFor("FR")) << "the logo follows the switch";

    // The second round catches a rule applied to an already changed value: the size would come out
    // as 0.92 * 0.92 = 0.8464 of the original instead of 0.92. In round 0 the language is already
    // French, so switching to the current language must succeed as well.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::FR));
        RefreshAll();
        EXPECT_EQ(text.text(), "Nouvelle partie");
        ASSERT_NE(text.font.get(), nullptr);
        EXPECT_EQ(text.font->name(), "GuiSans FR");
        EXPECT_FLOAT_EQ(text.characterSize, size * 0.92f);
        EXPECT_FLOAT_EQ(text.maxWidth, width * 1.1f);
        EXPECT_EQ(text.transform()->localPosition(), position + Vector3(0, -2, 0));
        // This item hides the outer one, which is the NewGame text; inside the loop it is each
        // text in turn.
        for (const LocalizedText* item : Texts()) {
            EXPECT_EQ(item->guiText()->text(), Shown(*item));
            EXPECT_TRUE(item->guiText()->layout().missing.empty()) << item->LocalizedTag() << " in the French font";
        }
        EXPECT_EQ(LogoMaterial(), LogoFor("FR"));

        ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::EN));
        RefreshAll();
        EXPECT_EQ(text.text(), "New game");
        EXPECT_EQ(text.font->name(), "GuiSans EN");
        // Compared exactly, unlike the French values: dividing by 0.92 again could miss the
        // original by a rounding step, so the original has to be kept and put back.
        EXPECT_EQ(text.characterSize, size) << "no drift";
        EXPECT_EQ(text.maxWidth, width);
        EXPECT_EQ(text.transform()->localPosition(), position);
        EXPECT_EQ(LogoMaterial(), LogoFor("EN"));
    }
}

TEST_F(TitleTextsTest, ALanguageWithoutTheFontKeepsTheTextsFontAndSaysSoOnce) {
    // The added German sheet holds the New Game key alone, so below just that one item is
    // refreshed and not the whole title.
    ASSERT_NE(Resources::AddText("Languages/DE_0",
                                 "<entries><entry name=\"UI_MENU_NEW_GAME\">Neues Spiel</entry></entries>"),
              nullptr);
    LoadTitle();
    LocalizedText* item = Named("NewGame");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(Language::SwitchLanguage(LanguageCode::DE));
    EXPECT_EQ(LogoMaterial(), LogoFor("EN")) << "no German logo: the logo stays";
    // Two refreshes look for the same absent font twice; the count at the end shows that the
    // second one adds no warning.
    item->RefreshLocalizedTag();
    item->RefreshLocalizedTag();
    EXPECT_EQ(item->guiText()->text(), "Neues Spiel");
    EXPECT_EQ(item->guiText()->font->name(), "GuiSans EN");
    int warnings = 0;
    // Level and font path must both match, so other warnings from the scene do not count.
    for (const Engine::LogEntry& entry : log().entries())
        if (entry.level == Engine::LogLevel::Warning &&
            entry.text.find("no font Fonts/GuiSans DE") != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1);
}

TEST_F(TitleTextsTest, ATextMadeInCodeIsLocalisedBeforeItIsFirstBuiltAndOnlyThen) {
    LoadTitle();
    Engine::SceneObject* object = Engine::SceneObject::Create("Made");
    // The order matters: the LocalizedText is added before the GuiText, so on waking it has no
    // text to write to and the work is left to the first build.
    auto* localized = object->AddComponent<LocalizedText>();
    localized->_localized = true;
    localized->_localizedTag = "UI_MENU_QUIT";
    auto* text = object->AddComponent<GuiText>();
    text->SetFont(Resources::Load<GuiFont>("Fonts/GuiSans EN"));
    EXPECT_EQ(text->text(), "") << "the localisation woke before its text existed";

    // Asking for the width forces the first build, which fills in the text. It must come before
    // the next check, and its equality with the width of "Quit" shows that the localised text was
    // the one measured.
    const float width = text->TotalWidth();
    EXPECT_EQ(text->text(), "Quit");
    EXPECT_EQ(width, text->GetWidth("Quit"));
    EXPECT_GT(width, 0.0f);

    localized->_localizedTag = "UI_MENU_MAIN";  // a field set directly does not localise
    text->Text("Typed");
    text->TotalWidth();
    EXPECT_EQ(text->text(), "Typed") << "the first build alone localises";
    // The setter, unlike the bare field, localises at once: no build comes between this call and
    // the check.
    localized->LocalizedTag("UI_MENU_MAIN");
    EXPECT_EQ(text->text(), "Main menu");
}

TEST_F(TitleTextsTest, EachLanguagesFontHoldsEveryCharacterItsSheetsShow) {
    for (const char* code : {"EN", "FR"}) {
        ASSERT_TRUE(Language::SwitchLanguage(code));
        const GuiFont* font = Resources::Load<GuiFont>(std::string("Fonts/GuiSans ") + code);
        ASSERT_NE(font, nullptr) << code;
        // Both sets are checked because a text may be shown in lower case too, which needs letters
        // the sheets themselves may not contain.
        for (const std::string& characters :
             {Language::GetUniqueCharacters(), Language::GetUniqueCharactersWithLower()}) {
            std::size_t position = 0;
            char32_t c = 0;
            // The position moves on by one whole character per call, so an accented letter stored
            // as several bytes is looked up as one code point.
            while (GuiFont::NextCharacter(characters, position, c)) {
                // Line breaks are skipped because they split lines and need no glyph in the font.
                if (c != U'\n' && c != U'\r') {
                    EXPECT_TRUE(font->HasCharacter(c)) << code << " lacks " << GuiFont::ToUtf8(c);
                }
            }
        }
    }
}

}  // namespace
