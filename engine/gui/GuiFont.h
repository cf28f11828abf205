// GuiFont: a sprite text font as a data asset: each glyph's advance and the font's line and base heights, in the
// font's own units. Text widths come from this table alone, so they are exact numbers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/DataAsset.h"

namespace Engine {

class TypeInfo;

// One character of a font: its Unicode code point and how far it moves the pen.
struct GuiGlyph {
    int character = 0;
    float advance = 0;

    static const TypeInfo& Type();
};

class GuiFont : public DataAsset {
public:
    // The size the font was made at, in its units; an element's character size scales from it.
    float size = 16;
    // Distance from one line's baseline to the next.
    float lineHeight = 20;
    // Height of a line's characters above the baseline.
    float baseHeight = 16;
    std::vector<GuiGlyph> glyphs;

    // The glyph's advance, or none when the font lacks the character. A later entry for the same character wins.
    std::optional<float> Advance(char32_t character) const;
    bool HasCharacter(char32_t character) const { return Advance(character).has_value(); }
    // Replaces the table (fields set directly are read again on the next look-up too, by count).
    void SetGlyphs(std::vector<GuiGlyph> table);

    // Reads one UTF-8 character at `position` and moves past it; a malformed or cut-off sequence reads as one
    // U+FFFD and moves one byte, so a bad text never stops or overruns a reader. False at the end.
    static bool NextCharacter(std::string_view text, std::size_t& position, char32_t& character);
    static std::string ToUtf8(char32_t character);

    static const TypeInfo& Type();

private:
    const std::unordered_map<char32_t, float>& Table() const;
    mutable std::unordered_map<char32_t, float> _table;
    mutable std::size_t _tableCount = static_cast<std::size_t>(-1);
};

}  // namespace Engine
