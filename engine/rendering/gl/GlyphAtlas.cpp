// FreeType glyphs packed into shelves of one GL texture.
#include "engine/rendering/gl/GlyphAtlas.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace Engine {

// Opens the FreeType library and the first loadable font, then makes an empty texture that Glyph
// fills one character at a time. Glyph looks in the map first, and otherwise rasterises, finds a
// place at the pen, uploads the bitmap and records its box. The pen and row height carry over
// between calls, so glyphs pack in order of first use and none is ever removed. Creation, glyph
// uploads and destruction all need the GL context current.
std::unique_ptr<GlyphAtlas> GlyphAtlas::Create(const std::vector<std::string>& fontFiles, std::string& error) {
    std::unique_ptr<GlyphAtlas> atlas(new GlyphAtlas());
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "FreeType does not start";
        return nullptr;
    }
    // Handed over at once, so the early return below releases the library through the destructor.
    atlas->_library = library;
    for (const std::string& file : fontFiles) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
            atlas->_face = face;
            atlas->_fontFile = file;
            break;
        }
    }
    if (!atlas->_face) {
        error = "no font opens (DejaVu Sans: the fonts-dejavu-core package)";
        return nullptr;
    }
    FT_Set_Pixel_Sizes(static_cast<FT_Face>(atlas->_face), 0, PixelSize);
    glGenTextures(1, &atlas->_texture);
    glBindTexture(GL_TEXTURE_2D, atlas->_texture);
    std::vector<std::uint8_t> blank(static_cast<std::size_t>(Size) * Size, 0);
    // Rows are tightly packed single bytes; the default alignment of 4 would misread glyphs whose
    // width is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Size, Size, 0, GL_RED, GL_UNSIGNED_BYTE, blank.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return atlas;
}

GlyphAtlas::~GlyphAtlas() {
    if (_texture) glDeleteTextures(1, &_texture);
    // The face belongs to the library, so it has to go first.
    if (_face) FT_Done_Face(static_cast<FT_Face>(_face));
    if (_library) FT_Done_FreeType(static_cast<FT_Library>(_library));
}

const AtlasGlyph& GlyphAtlas::Glyph(char32_t character) {
    if (auto found = _glyphs.find(character); found != _glyphs.end()) return found->second;
    // Stored before rasterising, so a character that fails stays in the map with present false and
    // is not tried again.
    AtlasGlyph& glyph = _glyphs[character];
    auto* face = static_cast<FT_Face>(_face);
    const FT_UInt index = FT_Get_Char_Index(face, character);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return glyph;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int w = static_cast<int>(bitmap.width);
    const int h = static_cast<int>(bitmap.rows);
    // FreeType gives advances in 64ths of a pixel: 1856 becomes 29.
    glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    if (w == 0 || h == 0) {
        glyph.present = true;  // a blank: an advance and nothing to draw
        return glyph;
    }
    // One pixel stays free beside each glyph so linear filtering does not pick up a neighbour.
    // With the pen at 1000, a glyph 30 wide needs 1031, so it starts a new shelf at x = 1.
    if (_penX + w + 1 > Size) {
        _penX = 1;
        _penY += _rowHeight + 1;
        _rowHeight = 0;
    }
    if (w + 2 > Size || _penY + h + 1 > Size) return glyph;  // the atlas is full: the glyph is left out
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Source rows lie pitch bytes apart, which can differ from w, so they are copied into
            // a tight block.
            const std::uint8_t* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            rows[static_cast<std::size_t>(y) * w + x] = row[x];
        }
    glBindTexture(GL_TEXTURE_2D, _texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, _penX, _penY, w, h, GL_RED, GL_UNSIGNED_BYTE, rows.data());
    glyph.width = w;
    glyph.height = h;
    glyph.u0 = static_cast<float>(_penX) / Size;
    glyph.v0 = static_cast<float>(_penY) / Size;
    glyph.u1 = static_cast<float>(_penX + w) / Size;
    glyph.v1 = static_cast<float>(_penY + h) / Size;
    glyph.present = true;
    _penX += w + 1;
    _rowHeight = std::max(_rowHeight, h);
    return glyph;
}

}  // namespace Engine
