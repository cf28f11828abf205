// The sprite text over the sample font: exact widths with colour tags and line breaks, the faults a text can carry
// (a tag that does not close, a glyph the font lacks, a zero size), alignment, colours, and the element's queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiText.h"
#include "engine/testing/EngineTest.h"
#include "tests/engine/gui/SampleFont.h"

namespace {

using Engine::Color;
using Engine::GuiFont;
using Engine::GuiText;
using Engine::GuiTextLayout;
using Engine::GuiTextStyle;
using Engine::LayoutGuiText;
using Engine::TextAlignment;

class GuiTextTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        font = Testing::LoadSampleFont();
        ASSERT_NE(font, nullptr);
    }
    GuiFont* font = nullptr;
};

// Sample font advances: space 6, narrow "il!.,';:|`" 4, "MWmw@" 14, digits 10, other capitals 12, other lower case 9,
// other signs 8.
TEST_F(GuiTextTest, WidthsAreTheSumsOfTheGlyphAdvancesOfTheShownCharacters) {
    struct Case {
        const char* text;
        float totalWidth;
        std::vector<float> lineWidths;
        std::string plain;
    };
    const std::vector<Case> cases = {
        {"Hello", 38, {38}, "Hello"},
        {"RGBA(1.000, 0.000, 0.000, 1.000)Hi", 16, {16}, "Hi"},  // the HUD messages' form
        {"RGBA(1,0.5,0,1)HiRGBA(0,0,0,1)!", 20, {20}, "Hi!"},    // the typing text's form
        {"A[br]WW", 28, {12, 28}, "A\nWW"},
        {"A\nB[br][br]", 12, {12, 12, 0, 0}, "A\nB\n\n"},
        {"A\r\nB", 12, {12, 12}, "A\nB"},                      // a sheet's CR is no character
        {"RGBA(1, 0", 86, {86}, "RGBA(1, 0"},                  // a tag that does not close shows as text
        {"RGBA(1, 0, 0)x", 123, {123}, "RGBA(1, 0, 0)x"},      // three numbers: not a tag
        {"RGBA(a, b, c, d)", 130, {130}, "RGBA(a, b, c, d)"},  // numbers that do not read
        {"[br", 26, {26}, "[br"},
        {"", 0, {0}, ""},
    };
    for (const Case& c : cases) {
        const GuiTextLayout layout = LayoutGuiText(font, c.text, GuiTextStyle{});
        EXPECT_EQ(layout.totalWidth, c.totalWidth) << c.text;
        std::vector<float> widths;
        for (const auto& line : layout.lines)
            widths.push_back(line.width);
        EXPECT_EQ(widths, c.lineWidths) << c.text;
        EXPECT_EQ(layout.plainText, c.plain) << c.text;
        EXPECT_TRUE(layout.missing.empty()) << c.text;
        EXPECT_EQ(layout.baseHeight, 16) << c.text;
        EXPECT_EQ(Engine::StripGuiTextTags(c.text), c.plain) << c.text;
    }
}

TEST_F(GuiTextTest, ACharacterTheFontLacksTakesNoRoomAndIsListedOnce) {
    const GuiTextLayout layout = LayoutGuiText(font,
                                               "A\xE4\xB8\xAD"
                                               "B\xE4\xB8\xAD\xFF",
                                               GuiTextStyle{});
    EXPECT_EQ(layout.totalWidth, 24);
    ASSERT_EQ(layout.characters.size(), 2u);
    EXPECT_EQ(layout.characters[1].x, 12);
    EXPECT_EQ(layout.missing, (std::vector<char32_t>{U'\u4e2d', 0xFFFD}));  // a bad byte is a missing character too

    const GuiTextLayout noFont = LayoutGuiText(nullptr, "AB", GuiTextStyle{});
    EXPECT_EQ(noFont.totalWidth, 0);
    EXPECT_EQ(noFont.baseHeight, 0);
    EXPECT_EQ(noFont.missing.size(), 2u);
}

TEST_F(GuiTextTest, SizeSpacingAndAlignmentScaleAndPlaceTheLines) {
    GuiTextStyle doubled;
    doubled.characterSize = 2;
    doubled.lineSpacing = 1.5f;
    const GuiTextLayout big = LayoutGuiText(font, "Hello[br]Hi", doubled);
    EXPECT_EQ(big.totalWidth, 76);
    EXPECT_EQ(big.baseHeight, 32);
    EXPECT_EQ(big.lineHeight, 60);
    EXPECT_EQ(big.characters.back().y, -60);

    GuiTextStyle zero;
    zero.characterSize = 0;
    const GuiTextLayout none = LayoutGuiText(font, "Hello[br]Hi", zero);
    EXPECT_EQ(none.totalWidth, 0);
    EXPECT_EQ(none.baseHeight, 0);
    EXPECT_EQ(none.lines.size(), 2u);

    struct Case {
        TextAlignment alignment;
        float firstLineStart;
        float secondLineStart;
    };
    for (const Case& c : {Case{TextAlignment::Left, 0, 0}, Case{TextAlignment::Center, -19, -8},
                          Case{TextAlignment::Right, -38, -16}}) {
        GuiTextStyle style;
        style.alignment = c.alignment;
        const GuiTextLayout layout = LayoutGuiText(font, "Hello[br]Hi", style);
        EXPECT_EQ(layout.lines[0].start, c.firstLineStart);
        EXPECT_EQ(layout.lines[1].start, c.secondLineStart);
        EXPECT_EQ(layout.characters[5].x, c.secondLineStart);  // "H" of the second line
        EXPECT_EQ(layout.characters[6].x, c.secondLineStart + 12);
    }
}

TEST_F(GuiTextTest, LinesWrapAtTheirLastBlankToStayWithinTheMaximumWidth) {
    // "New" is 35 wide, the blank 6, "game" 41, so "New game" is 82.
    struct Case {
        const char* text;
        float maxWidth;
        float spacing;
        std::vector<float> lineWidths;
    };
    const std::vector<Case> cases = {
        {"New game", 0, 1, {82}},                // no limit
        {"New game", 82, 1, {82}},               // a line as wide as the limit stays
        {"New game", 81, 1, {35, 41}},           // the blank it wraps at is not shown
        {"New game", 10, 1, {35, 41}},           // a word wider than the limit keeps a line of its own
        {"Go go go", 50, 1, {45, 18}},           // the last blank that fits, not the first
        {"A[br]New game", 40, 1, {12, 35, 41}},  // its own breaks first
        {"New game", 0, 2, {164}},               // spacing times every advance
        {"New game", 100, 2, {70, 82}},
    };
    for (const Case& c : cases) {
        GuiTextStyle style;
        style.maxWidth = c.maxWidth;
        style.characterSpacing = c.spacing;
        const GuiTextLayout layout = LayoutGuiText(font, c.text, style);
        std::vector<float> widths;
        int shown = 0;
        for (const auto& line : layout.lines) {
            widths.push_back(line.width);
            shown += line.characterCount;
            // Each line starts afresh at the left and on its own baseline.
            if (line.characterCount > 0) {
                EXPECT_EQ(layout.characters[line.firstCharacter].x, 0) << c.text;
            }
        }
        EXPECT_EQ(widths, c.lineWidths) << c.text << " within " << c.maxWidth;
        EXPECT_EQ(shown, static_cast<int>(layout.characters.size())) << c.text;
        EXPECT_EQ(layout.characters.back().y, -static_cast<float>(layout.lines.size() - 1) * 20) << c.text;
    }

    auto* text = Engine::SceneObject::Create("Label")->AddComponent<GuiText>();
    text->SetFont(font);
    text->Text("New game");
    EXPECT_EQ(text->lineCount(), 1);
    text->maxWidth = 81;  // set directly: noticed at the next look
    EXPECT_EQ(text->lineCount(), 2);
    text->characterSpacing = 0.5f;
    EXPECT_EQ(text->lineCount(), 1);
    EXPECT_EQ(text->TotalWidth(), 41);
}

TEST_F(GuiTextTest, ColourTagsColourTheCharactersAfterThemWithinZeroToOne) {
    GuiTextStyle style;
    style.color = Color{0.5f, 0.5f, 0.5f, 1};
    const GuiTextLayout layout = LayoutGuiText(font, "aRGBA(1, 0, 0, 0.5)b[br]cRGBA(2,-1,0.25,1)d", style);
    ASSERT_EQ(layout.characters.size(), 4u);
    EXPECT_EQ(layout.characters[0].color, (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(layout.characters[1].color, (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(layout.characters[2].color, (Color{1, 0, 0, 0.5f}));  // a colour lasts over a line break
    EXPECT_EQ(layout.characters[3].color, (Color{1, 0, 0.25f, 1}));
}

TEST_F(GuiTextTest, TheElementLaysOutAgainOnlyWhenSomethingChanged) {
    auto* text = Engine::SceneObject::Create("Label")->AddComponent<GuiText>();
    text->SetFont(font);
    text->Text("Hello");
    EXPECT_EQ(text->TotalWidth(), 38);
    const int built = text->layoutCount();
    text->Text("Hello");
    EXPECT_EQ(text->TotalWidth(), 38);
    EXPECT_EQ(text->layoutCount(), built);

    text->characterSize = 0.5f;  // set directly, as a scene does
    EXPECT_EQ(text->TotalWidth(), 19);
    EXPECT_EQ(text->BaseHeight(), 8);
    EXPECT_EQ(text->layoutCount(), built + 1);
    EXPECT_EQ(text->GetWidth("Hi[br]Hello"), 19);
    text->SetFont(nullptr);
    EXPECT_EQ(text->TotalWidth(), 0);
}

TEST_F(GuiTextTest, RemovingUnsupportedCharactersKeepsTagsAndBreaks) {
    auto* text = Engine::SceneObject::Create("Label")->AddComponent<GuiText>();
    text->SetFont(font);
    text->removeUnsupportedCharacters = true;
    text->Text(
        "RGBA(1, 0, 0, 1)\xE4\xB8\xAD"
        "A[br]\xE4\xB8\xAD"
        "B\n");
    EXPECT_EQ(text->text(), "RGBA(1, 0, 0, 1)A[br]B\n");
    EXPECT_EQ(text->lineCount(), 3);
    EXPECT_TRUE(text->layout().missing.empty());
}

TEST_F(GuiTextTest, InsertionPointsSpanAndBoundsFollowTheLinesInWorldSpace) {
    Engine::SceneObject* object = Engine::SceneObject::Create("Label");
    object->transform()->position(Engine::Vector3(100, 50, 0));
    auto* text = object->AddComponent<GuiText>();
    text->SetFont(font);
    text->Text("AB[br]C");
    struct Case {
        int index;
        Engine::Vector3 expected;
    };
    for (const Case& c : {Case{-4, {100, 50, 0}}, Case{0, {100, 50, 0}}, Case{1, {112, 50, 0}}, Case{2, {100, 30, 0}},
                          Case{3, {112, 30, 0}}, Case{99, {112, 30, 0}}})
        EXPECT_EQ(text->GetInsertionPointWorldPosition(c.index), c.expected) << c.index;

    EXPECT_EQ(text->LineSpan(), 36);
    EXPECT_EQ(text->bounds(), (Engine::Rect{0, -20, 24, 36}));
    text->SetAlignment(TextAlignment::Right);
    EXPECT_EQ(text->bounds(), (Engine::Rect{-24, -20, 24, 36}));
    EXPECT_EQ(text->GetInsertionPointWorldPosition(0), (Engine::Vector3{76, 50, 0}));

    text->Text("");
    EXPECT_EQ(text->GetInsertionPointWorldPosition(3), (Engine::Vector3{100, 50, 0}));
    EXPECT_EQ(text->TotalWidth(), 0);
}

}  // namespace
