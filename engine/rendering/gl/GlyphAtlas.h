// GlyphAtlas: glyphs rasterised by FreeType from one font file into a single-channel GL texture, on first use.
// Where a glyph sits on the page comes from the engine's own text layout; the atlas gives only its picture and the
// glyph's metrics at the atlas's pixel size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

struct AtlasGlyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // the glyph's box in the atlas, 0 to 1
    int width = 0, height = 0;             // its bitmap in pixels
    int left = 0, top = 0;                 // from the pen to the bitmap's left edge and up to its top row
    float advance = 0;                     // pixels
    bool present = false;                  // the font has it and it fitted
};

class GlyphAtlas {
public:
    static constexpr int PixelSize = 48;  // the em height glyphs are rasterised at
    static constexpr int Size = 1024;     // the atlas texture's width and height

    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The atlas of the first font file that opens, or null with the reason. Needs a current GL context.
    static std::unique_ptr<GlyphAtlas> Create(const std::vector<std::string>& fontFiles, std::string& error);

    // The glyph, rasterised into the atlas the first time it is asked for.
    const AtlasGlyph& Glyph(char32_t character);
    unsigned texture() const { return _texture; }
    const std::string& fontFile() const { return _fontFile; }

private:
    GlyphAtlas() = default;
    void* _library = nullptr;  // FT_Library
    void* _face = nullptr;     // FT_Face
    unsigned _texture = 0;
    std::string _fontFile;
    int _penX = 1, _penY = 1, _rowHeight = 0;  // the next free place, shelf by shelf
    std::unordered_map<char32_t, AtlasGlyph> _glyphs;
};

}  // namespace Engine
