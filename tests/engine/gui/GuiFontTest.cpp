// The font asset: its glyph table as loaded from the resources, look-ups of present and missing characters, and the
// UTF-8 reader that never overruns a text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/GuiFont.h"
#include "engine/testing/EngineTest.h"
#include "tests/engine/gui/SampleFont.h"

namespace {

using Engine::GuiFont;
using GuiFontTest = Engine::Testing::EngineTest;

TEST_F(GuiFontTest, TheSampleFontLoadsWithItsMetricsAndGlyphs) {
    const GuiFont* font = Testing::LoadSampleFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->size, 16);
    EXPECT_EQ(font->lineHeight, 20);
    EXPECT_EQ(font->baseHeight, 16);
    EXPECT_EQ(font->Advance(U' '), 6);
    EXPECT_EQ(font->Advance(U'A'), 12);
    EXPECT_EQ(font->Advance(U'i'), 4);
    EXPECT_EQ(font->Advance(U'W'), 14);
    EXPECT_EQ(font->Advance(U'\u00e9'), 9);  // e acute, for the European sheets
    EXPECT_FALSE(font->HasCharacter(U'\u4e2d'));
    EXPECT_FALSE(font->HasCharacter(U'\n'));
}

TEST(GuiFontTableTest, LooksUpByCodePointAndFollowsTheTableWhenItChanges) {
    GuiFont font;
    font.glyphs = {{65, 10}, {66, 11}, {65, 12}, {-3, 99}};
    EXPECT_EQ(font.Advance(U'A'), 12);  // the later entry wins
    EXPECT_EQ(font.Advance(U'B'), 11);
    EXPECT_FALSE(font.Advance(U'C').has_value());
    EXPECT_FALSE(font.Advance(static_cast<char32_t>(-3)).has_value());  // a negative code is no character

    font.glyphs.push_back({67, 7});  // set directly, as a loaded file does
    EXPECT_EQ(font.Advance(U'C'), 7);
    // A table of the same length with other values: SetGlyphs makes the look-up read it again.
    font.SetGlyphs({{67, 8}, {68, 9}, {69, 1}, {70, 2}, {71, 3}});
    EXPECT_EQ(font.Advance(U'C'), 8);
    EXPECT_FALSE(font.HasCharacter(U'A'));
}

TEST(GuiFontUtf8Test, ReadsEachCharacterAndTurnsEveryMalformedByteIntoOneReplacement) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<char32_t> expected;
    };
    const std::vector<Case> cases = {
        {"ascii", "Ab ", {U'A', U'b', U' '}},
        {"two bytes", "\xC3\xA9", {U'\u00e9'}},
        {"three bytes", "\xE4\xB8\xAD!", {U'\u4e2d', U'!'}},
        {"four bytes", "\xF0\x9F\x98\x80", {U'\U0001F600'}},
        {"cut off at the end", "a\xE4\xB8", {U'a', 0xFFFD, 0xFFFD}},
        {"lone continuation", "\x80z", {0xFFFD, U'z'}},
        {"overlong slash", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"past the last code point", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"bad lead byte",
         "\xFF"
         "b",
         {0xFFFD, U'b'}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        std::vector<char32_t> read;
        std::size_t position = 0;
        char32_t character = 0;
        while (GuiFont::NextCharacter(c.text, position, character))
            read.push_back(character);
        EXPECT_EQ(read, c.expected) << c.name;
        EXPECT_EQ(position, c.text.size()) << c.name;
    }
    for (char32_t c : {U'a', U'\u00e9', U'\u4e2d', U'\U0001F600'}) {
        const std::string text = GuiFont::ToUtf8(c);
        std::size_t position = 0;
        char32_t back = 0;
        ASSERT_TRUE(GuiFont::NextCharacter(text, position, back));
        EXPECT_EQ(back, c);
        EXPECT_EQ(position, text.size());
    }
}

}  // namespace
