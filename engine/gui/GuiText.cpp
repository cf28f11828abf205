// The sprite text's layout: tags read once per build, glyph advances from the font, lines aligned, and the queries
// the HUD and menus make of it (widths, span, bounds, the insertion point).
#include "engine/gui/GuiText.h"

#include <algorithm>
#include <charconv>

#include "engine/core/EnumInfo.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

// Turns tagged UTF-8 text into positioned characters and lines, and answers size and position
// queries from the result. LayoutGuiText does the work without touching any GuiText: one pass
// reads tags, advances the pen and breaks lines, and a second shifts each line for its alignment
// and sets its baseline. GuiText caches one such layout and rebuilds it inside layout() when the
// text, font or style has changed, so setters merely mark it dirty. LineSpan, bounds and the
// insertion point all go through layout(), while GetWidth lays out a different string without
// disturbing the cache.
EnumInfo DescribeEnum(TextAlignment) {
    return EnumInfo::Define<TextAlignment>("TextAlignment")
        .Value("Left", TextAlignment::Left)
        .Value("Center", TextAlignment::Center)
        .Value("Right", TextAlignment::Right);
}

namespace {

constexpr std::string_view ColorStart = GuiText::ColorTagStart;
constexpr std::string_view LineBreak = GuiText::LineBreakTag;

bool ReadNumber(std::string_view part, float& value) {
    while (!part.empty() && part.front() == ' ')
        part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ')
        part.remove_suffix(1);
    if (part.empty()) return false;
    // from_chars does not accept a leading plus sign, so one is removed first.
    if (part.front() == '+') part.remove_prefix(1);
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The number must use up the whole part, so "0.5x" is refused.
    return error == std::errc{} && end == part.data() + part.size();
}

// Reads a colour tag at the start of `text`: its length, or 0 when it is not a whole tag of four numbers.
std::size_t ReadColorTag(std::string_view text, Color& color) {
    if (!text.starts_with(ColorStart)) return 0;
    const std::size_t close = text.find(')', ColorStart.size());
    if (close == std::string_view::npos) return 0;
    std::string_view inside = text.substr(ColorStart.size(), close - ColorStart.size());
    float values[4];
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = inside.find(',');
        // The first three numbers need a comma after them and the fourth must have none. "1,0,0"
        // fails at the third number and "1,0,0,1,1" at the fourth.
        if ((i < 3) == (comma == std::string_view::npos)) return 0;
        if (!ReadNumber(inside.substr(0, comma), values[i])) return 0;
        inside = i < 3 ? inside.substr(comma + 1) : std::string_view{};
    }
    for (float& v : values)
        v = std::clamp(v, 0.0f, 1.0f);
    // Written only once the whole tag has been read, so a refused tag leaves the caller's colour
    // unchanged.
    color = Color{values[0], values[1], values[2], values[3]};
    return close + 1;
}

}  // namespace

GuiTextLayout LayoutGuiText(const GuiFont* font, std::string_view text, const GuiTextStyle& style) {
    GuiTextLayout out;
    const float scale = style.characterSize;
    // Without a font both heights are 0 and no character is placed, but the lines and the plain
    // text are still produced.
    out.baseHeight = font ? font->baseHeight * scale : 0;
    out.lineHeight = font ? font->lineHeight * style.lineSpacing * scale : 0;
    // Each character takes at least one byte of text, so the byte count is enough room for both.
    out.characters.reserve(text.size());
    out.plainText.reserve(text.size());
    Color color = style.color;
    GuiTextLine line;
    float pen = 0;
    // The current line's last blank, for wrapping: its index among the characters, or -1.
    int lastBlank = -1;
    auto endLine = [&] {
        line.characterCount = static_cast<int>(out.characters.size()) - line.firstCharacter;
        line.width = pen;
        out.lines.push_back(line);
        line = GuiTextLine{};
        line.firstCharacter = static_cast<int>(out.characters.size());
        pen = 0;
        lastBlank = -1;
    };
    // Ends the line at its last blank, which goes; what followed it starts the next line.
    auto wrapAtLastBlank = [&] {
        // With advances of 10 and a limit of 45, "ab cd" wraps when d would reach 50. The blank
        // starts at 20 and c at 30, so the first line keeps two characters and width 20, c moves
        // to x = 0 and the pen drops from 40 to 10, where d is placed.
        const int blank = lastBlank;
        const float blankStart = out.characters[blank].x;
        const float carriedStart = blankStart + out.characters[blank].advance;
        // The blank leaves the character list but stays in plainText, so indices into the two do
        // not match after a wrap.
        out.characters.erase(out.characters.begin() + blank);
        line.characterCount = blank - line.firstCharacter;
        line.width = blankStart;
        out.lines.push_back(line);
        line = GuiTextLine{};
        // After the erase, the character that followed the blank has the blank's old index.
        line.firstCharacter = blank;
        for (std::size_t k = blank; k < out.characters.size(); ++k)
            out.characters[k].x -= carriedStart;
        pen -= carriedStart;
        lastBlank = -1;
    };
    std::size_t position = 0;
    while (position < text.size()) {
        const std::string_view rest = text.substr(position);
        if (rest.starts_with(LineBreak)) {
            position += LineBreak.size();
            out.plainText += '\n';
            endLine();
            continue;
        }
        // A whole tag changes the colour of what follows, across line ends too. A malformed one
        // returns 0 and falls through to be laid out as ordinary characters.
        if (const std::size_t tag = ReadColorTag(rest, color)) {
            position += tag;
            continue;
        }
        char32_t c = 0;
        const std::size_t start = position;
        // Moves at least one byte even on malformed input, so the loop ends.
        GuiFont::NextCharacter(text, position, c);
        if (c == U'\n') {
            out.plainText += '\n';
            endLine();
            continue;
        }
        if (c == U'\r') continue;  // a sheet's line ends may carry one: it is no character
        // Added before the font is asked, so characters the font lacks still reach plainText.
        out.plainText.append(text.substr(start, position - start));
        const std::optional<float> advance = font ? font->Advance(c) : std::nullopt;
        if (!advance) {
            // Each lacking character is listed once and takes no room on the line.
            if (std::find(out.missing.begin(), out.missing.end(), c) == out.missing.end()) out.missing.push_back(c);
            continue;
        }
        const float step = *advance * scale * style.characterSpacing;
        // A blank itself never causes a wrap, and a word with no blank before it on its line runs
        // past the limit. A maxWidth of 0 or less turns wrapping off.
        if (style.maxWidth > 0 && c != U' ' && pen + step > style.maxWidth && lastBlank >= line.firstCharacter)
            wrapAtLastBlank();
        // This is the index the blank receives from the push below.
        if (c == U' ') lastBlank = static_cast<int>(out.characters.size());
        out.characters.push_back(GuiTextCharacter{c, color, pen, 0, step});
        pen += step;
    }
    // Closes the last line, so even an empty text has one line.
    endLine();
    for (std::size_t i = 0; i < out.lines.size(); ++i) {
        GuiTextLine& l = out.lines[i];
        out.totalWidth = std::max(out.totalWidth, l.width);
        // Until here every line starts at x = 0. A line of width 30 moves to -15 when centred and
        // to -30 when right-aligned.
        l.start = style.alignment == TextAlignment::Center  ? -l.width / 2
                  : style.alignment == TextAlignment::Right ? -l.width
                                                            : 0;
        const float baseline = -static_cast<float>(i) * out.lineHeight;
        for (int k = 0; k < l.characterCount; ++k) {
            GuiTextCharacter& ch = out.characters[l.firstCharacter + k];
            ch.x += l.start;
            ch.y = baseline;
        }
    }
    return out;
}

std::string StripGuiTextTags(std::string_view text) {
    // Without a font every character is "missing", but plainText keeps them all.
    return LayoutGuiText(nullptr, text, GuiTextStyle{}).plainText;
}

void GuiText::Text(std::string_view value) {
    // Compared with the stored text, which may have been filtered; a raw text that lost characters
    // is therefore processed again when set again.
    if (value == _text) return;
    _text = std::string(value);
    if (removeUnsupportedCharacters && font) {
        // Tags and line ends stay; only the plain characters the font lacks go.
        std::string kept;
        std::size_t position = 0;
        Color ignored;
        while (position < _text.size()) {
            const std::string_view rest = std::string_view(_text).substr(position);
            // A length of 0 means that neither a line break tag nor a whole colour tag starts
            // here.
            std::size_t length = rest.starts_with(LineBreak) ? LineBreak.size() : ReadColorTag(rest, ignored);
            bool keep = length > 0;
            if (!keep) {
                char32_t c = 0;
                const std::size_t start = position;
                GuiFont::NextCharacter(_text, position, c);
                length = position - start;
                // Put back because the shared step at the loop's end adds the length for tags and
                // characters alike.
                position = start;
                // Malformed bytes read as U+FFFD, so they stay only if the font has that
                // character.
                keep = c == U'\n' || c == U'\r' || font->HasCharacter(c);
            }
            if (keep) kept.append(rest.substr(0, length));
            position += length;
        }
        // Replaced after the loop, since `rest` is a view into the old text.
        _text = std::move(kept);
    }
    _dirty = true;
}

void GuiText::SetFont(GuiFont* value) {
    // The stored text is not filtered again for the new font.
    font = value;
    _dirty = true;
}

void GuiText::SetColor(const Color& value) {
    color = value;
    _dirty = true;
}

void GuiText::SetCharacterSize(float value) {
    characterSize = value;
    _dirty = true;
}

void GuiText::SetAlignment(TextAlignment value) {
    alignment = value;
    _dirty = true;
}

GuiTextStyle GuiText::style() const {
    return GuiTextStyle{characterSize, lineSpacing, characterSpacing, maxWidth, alignment, color};
}

const GuiTextLayout& GuiText::layout() const {
    if (!_meshBuildAnnounced) {
        // Once, and marked first, so a receiver that sets the text or reads the layout does not come back here.
        _meshBuildAnnounced = true;
        if (SceneObject* object = sceneObject())
            object->SendMessage(Msg<"OnGuiTextMeshBuild">, {}, SendMessageOptions::DontRequireReceiver);
    }
    // Read after the message, so a font or style set by a receiver goes into this build.
    const GuiFont* current = font.get();
    const bool styleChanged = _builtStyle.characterSize != characterSize || _builtStyle.lineSpacing != lineSpacing ||
                              _builtStyle.characterSpacing != characterSpacing || _builtStyle.maxWidth != maxWidth ||
                              _builtStyle.alignment != alignment || _builtStyle.color != color;
    // The style comparison catches public fields that were written directly, without a setter to
    // mark the layout dirty.
    if (_dirty || styleChanged || current != _builtFont) {
        _builtStyle = style();
        _builtFont = current;
        // Assigned in place: a reference from an earlier call then shows the new layout, and
        // references to its lines or characters no longer hold.
        _layout = LayoutGuiText(current, _text, _builtStyle);
        _dirty = false;
        ++_layoutCount;
    }
    return _layout;
}

float GuiText::GetWidth(std::string_view other) const {
    // The style includes maxWidth, so this is the widest line after wrapping.
    return LayoutGuiText(font.get(), other, style()).totalWidth;
}

float GuiText::LineSpan() const {
    const GuiTextLayout& l = layout();
    if (l.lines.empty()) return 0;
    // Base height 16 and line height 20 give 56 for three lines. The empty check above keeps the
    // unsigned size from wrapping round at 0 - 1.
    return l.baseHeight + static_cast<float>(l.lines.size() - 1) * l.lineHeight;
}

Rect GuiText::bounds() const {
    const GuiTextLayout& l = layout();
    float left = 0;
    // The leftmost line sets the left edge: centred lines of width 30 and 10 start at -15 and -5,
    // so left is -15.
    for (const GuiTextLine& line : l.lines)
        left = std::min(left, line.start);
    // The last baseline. Three lines of height 20 put it at -40, and adding the span of 56 brings
    // the top to 16, the base height.
    const float bottom = -static_cast<float>(l.lines.empty() ? 0 : l.lines.size() - 1) * l.lineHeight;
    return Rect{left, bottom, l.totalWidth, LineSpan()};
}

Vector3 GuiText::GetInsertionPointWorldPosition(int index) const {
    const GuiTextLayout& l = layout();
    Vector3 local{0, 0, 0};
    // A negative index, or a text with no placed characters, gives the start of the first line.
    if (!l.lines.empty()) local.x = l.lines.front().start;
    const int count = static_cast<int>(l.characters.size());
    // The index counts placed characters, so tags, line ends, blanks removed by wrapping and
    // characters the font lacks do not count.
    if (index >= 0 && index < count) {
        local = Vector3{l.characters[index].x, l.characters[index].y, 0};
    } else if (index >= count && count > 0) {
        // An index at or past the count gives the point just after the last character.
        const GuiTextCharacter& last = l.characters.back();
        local = Vector3{last.x + last.advance, last.y, 0};
    }
    // Without an object the point is returned in local units.
    return sceneObject() ? sceneObject()->transform()->TransformPoint(local) : local;
}

const TypeInfo& GuiText::Type() {
    static const auto info = TypeInfo::Define<GuiText, Behaviour>("GuiText")
                                 .Enum<TextAlignment>()
                                 .Field("_text", &GuiText::_text)
                                 .Field("font", &GuiText::font)
                                 .Field("characterSize", &GuiText::characterSize)
                                 .Field("lineSpacing", &GuiText::lineSpacing)
                                 .Field("characterSpacing", &GuiText::characterSpacing)
                                 .Field("maxWidth", &GuiText::maxWidth)
                                 .Field("alignment", &GuiText::alignment)
                                 .Field("color", &GuiText::color)
                                 .Field("removeUnsupportedCharacters", &GuiText::removeUnsupportedCharacters);
    return info;
}

}  // namespace Engine
