// The font's glyph table, its look-up and the UTF-8 reader the text layout walks texts with.
#include "engine/gui/GuiFont.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

// Holds a font's measurements as registered data and answers how far each character advances. The
// glyph list is what gets stored; a hash table built from it on demand serves the look-ups.
// NextCharacter turns UTF-8 text into the code points that Advance takes, and ToUtf8 goes the
// other way.
const TypeInfo& GuiGlyph::Type() {
    static const auto info = TypeInfo::Define<GuiGlyph>("GuiGlyph")
                                 .Field("character", &GuiGlyph::character)
                                 .Field("advance", &GuiGlyph::advance);
    return info;
}

const TypeInfo& GuiFont::Type() {
    static const auto info = TypeInfo::Define<GuiFont, DataAsset>("GuiFont")
                                 .Field("size", &GuiFont::size)
                                 .Field("lineHeight", &GuiFont::lineHeight)
                                 .Field("baseHeight", &GuiFont::baseHeight)
                                 .Field("glyphs", &GuiFont::glyphs);
    return info;
}

const std::unordered_map<char32_t, float>& GuiFont::Table() const {
    // The table is rebuilt when the number of glyphs differs from the last build. A change that
    // keeps the number is not noticed here, so new lists should go through SetGlyphs.
    if (_tableCount != glyphs.size()) {
        _table.clear();
        // Negative characters are left out, and of two glyphs for one character the later wins.
        for (const GuiGlyph& glyph : glyphs)
            if (glyph.character >= 0) _table[static_cast<char32_t>(glyph.character)] = glyph.advance;
        _tableCount = glyphs.size();
    }
    return _table;
}

std::optional<float> GuiFont::Advance(char32_t character) const {
    const auto& table = Table();
    const auto found = table.find(character);
    // An empty result tells a missing glyph from one whose advance is 0.
    if (found == table.end()) return std::nullopt;
    return found->second;
}

void GuiFont::SetGlyphs(std::vector<GuiGlyph> table) {
    glyphs = std::move(table);
    // The largest size value matches no real glyph count, so the next look-up rebuilds the table
    // even if the new list is as long as the old.
    _tableCount = static_cast<std::size_t>(-1);
}

// Reads one code point and moves the position past it; false means only that the text has ended.
// The bytes C3 A9 give 3 from the lead and 0x29 from the next, so 3 * 64 + 0x29 = 0xE9.
bool GuiFont::NextCharacter(std::string_view text, std::size_t& position, char32_t& character) {
    if (position >= text.size()) return false;
    const auto lead = static_cast<unsigned char>(text[position]);
    int length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        character = lead;
        ++position;
        return true;
    }
    if ((lead & 0xE0) == 0xC0)
        length = 2, value = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, value = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, value = lead & 0x07;
    // The length is still 0 when the lead is a continuation byte or no valid lead at all; a
    // sequence cut off by the end of the text fails here too.
    bool valid = length > 0 && position + length <= text.size();
    for (int i = 1; valid && i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[position + i]);
        if ((next & 0xC0) != 0x80)
            valid = false;
        else
            value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are malformed too.
    static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Smallest is indexed by the sequence length: C0 80 decodes to 0, below the 0x80 that two
    // bytes must reach, and is refused.
    if (valid && (value < Smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))) valid = false;
    if (!valid) {
        // Malformed input gives U+FFFD and skips one byte only, so reading goes on and picks up at
        // the next good lead. A text ending in E2 82 gives two of them.
        character = 0xFFFD;
        ++position;
        return true;
    }
    character = value;
    position += length;
    return true;
}

// Picks the shortest form by range, six bits to each following byte: 0x20AC becomes E2 82 AC.
std::string GuiFont::ToUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace Engine
