// GuiText: the toolkit's sprite text: a text laid out with a font's glyph table into lines, with inline colour tags
// "RGBA(r, g, b, a)" and line breaks "[br]", aligned left, centre or right, wrapped at blanks to a maximum width.
// Its widths and heights are exact: the sum of the glyph advances times the character size and spacing.
//
// Before its layout is first built the text sends "OnGuiTextMeshBuild" to its object, so a component that fills the
// text in (the game's localised texts) can do it before anything is measured or shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/gui/GuiFont.h"
#include "engine/math/Math.h"
#include "engine/math/Rect.h"

namespace Engine {

class EnumInfo;
class TypeInfo;

// The toolkit's alignment values.
enum class TextAlignment { Left = 0, Center = 1, Right = 2 };
EnumInfo DescribeEnum(TextAlignment);

// One shown character: the character, its colour, and its pen position in the text's own units (x from the line's
// aligned start, y the baseline, 0 for the first line and down from there).
struct GuiTextCharacter {
    char32_t character = 0;
    Color color{1, 1, 1, 1};
    float x = 0;
    float y = 0;
    float advance = 0;
};

struct GuiTextLine {
    int firstCharacter = 0;  // index into the layout's characters
    int characterCount = 0;
    float width = 0;
    float start = 0;  // where the line begins after alignment
};

struct GuiTextLayout {
    std::vector<GuiTextCharacter> characters;
    std::vector<GuiTextLine> lines;
    std::string plainText;          // the text without tags, its own line breaks as '\n' (wraps add none)
    std::vector<char32_t> missing;  // characters the font lacks, each once, in the order met
    float totalWidth = 0;           // the widest line
    float baseHeight = 0;
    float lineHeight = 0;  // baseline to baseline
};

struct GuiTextStyle {
    float characterSize = 1;     // scale from the font's units
    float lineSpacing = 1;       // times the font's line height
    float characterSpacing = 1;  // times each glyph's advance
    // The widest a line may grow, in the text's units, before it wraps at its last blank (the blank is not shown);
    // 0 for no limit. A word wider than the limit keeps a line of its own.
    float maxWidth = 0;
    TextAlignment alignment = TextAlignment::Left;
    Color color{1, 1, 1, 1};  // until the first colour tag
};

// Lays out a text. A tag that does not close, or whose four numbers do not read, is shown as its plain characters.
// A character the font lacks takes no room and is listed in `missing`; so is every character without a font.
GuiTextLayout LayoutGuiText(const GuiFont* font, std::string_view text, const GuiTextStyle& style);
// The text with its colour tags and line breaks taken out (breaks become '\n'), as shown.
std::string StripGuiTextTags(std::string_view text);

class GuiText : public Behaviour {
public:
    static constexpr const char* ColorTagStart = "RGBA(";
    static constexpr const char* LineBreakTag = "[br]";

    Ref<GuiFont> font;
    float characterSize = 1;
    float lineSpacing = 1;
    // Times each glyph's advance.
    float characterSpacing = 1;
    // Lines wrap at a blank to stay within this width, in the text's units; 0 for no limit.
    float maxWidth = 0;
    TextAlignment alignment = TextAlignment::Left;
    Color color{1, 1, 1, 1};
    // Drops the characters the font lacks from the text when it is set; otherwise they stay and take no room.
    bool removeUnsupportedCharacters = false;

    const std::string& text() const { return _text; }
    // Sets the text; the same text again changes nothing.
    void Text(std::string_view value);
    // Changes the font and lays the text out again.
    void SetFont(GuiFont* value);
    // The element's own colour, the one before any tag.
    void SetColor(const Color& value);
    void SetCharacterSize(float value);
    void SetAlignment(TextAlignment value);

    // The layout, built again when anything it depends on changed.
    const GuiTextLayout& layout() const;
    float TotalWidth() const { return layout().totalWidth; }
    float BaseHeight() const { return layout().baseHeight; }
    int lineCount() const { return static_cast<int>(layout().lines.size()); }
    // The width of another text laid out with this element's font and size (its widest line).
    float GetWidth(std::string_view other) const;
    // From the top of the first line to the baseline of the last.
    float LineSpan() const;
    // The text's box in its own units: x from the aligned start, y up from the last baseline to the first line's top.
    Rect bounds() const;
    // Where the insertion point before shown character `index` sits, in world space; past the end, after the last.
    Vector3 GetInsertionPointWorldPosition(int index) const;
    // How often the layout was built; the text mesh follows it.
    int layoutCount() const { return _layoutCount; }

    static const TypeInfo& Type();

private:
    GuiTextStyle style() const;

    std::string _text;
    mutable GuiTextLayout _layout;
    mutable bool _dirty = true;
    mutable int _layoutCount = 0;
    mutable bool _meshBuildAnnounced = false;
    // What the cached layout was built from, so fields set directly are noticed.
    mutable GuiTextStyle _builtStyle;
    mutable const GuiFont* _builtFont = nullptr;
};

}  // namespace Engine
