// Markup removal and the length cap for names from peers and players.
#include "game/NameSanitizer.h"

#include <cctype>

namespace {

bool StartsWithIgnoringCase(std::string_view text, std::size_t at, std::string_view prefix) {
    if (text.size() - at < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[at + i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// "<" followed by upper-case letters, digits or underscores and ">": a placeholder the shown texts replace.
std::size_t PlaceholderLength(std::string_view text, std::size_t at) {
    if (text[at] != '<') return 0;
    std::size_t i = at + 1;
    while (i < text.size() && (std::isupper(static_cast<unsigned char>(text[i])) ||
                               std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '_'))
        ++i;
    return i > at + 1 && i < text.size() && text[i] == '>' ? i + 1 - at : 0;
}

// The length of the markup starting at `at`, or 0.
std::size_t MarkupLength(std::string_view text, std::size_t at) {
    if (StartsWithIgnoringCase(text, at, "RGBA(")) {
        const std::size_t close = text.find(')', at);
        return close == std::string_view::npos ? text.size() - at : close + 1 - at;
    }
    if (StartsWithIgnoringCase(text, at, "[br]")) return 4;
    if (StartsWithIgnoringCase(text, at, "[ICON]")) return 6;
    return PlaceholderLength(text, at);
}

std::string RemoveMarkupOnce(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            ++i;
            continue;
        }
        if (const std::size_t markup = MarkupLength(text, i)) {
            i += markup;
            continue;
        }
        out += text[i++];
    }
    while (out.starts_with("#!")) out.erase(0, 2);
    return out;
}

// The length of the well-formed UTF-8 sequence starting at `at` (overlong forms, surrogates and code points past
// U+10FFFF are not well formed), or 0.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    return length;
}

// Each byte that starts no well-formed sequence becomes U+FFFD, so every later step (and every JSON writer) sees
// valid UTF-8.
std::string RepairUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t length = Utf8Length(text, i)) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

// Cuts at most MaxLength bytes without leaving half of a UTF-8 sequence at the end.
void Cap(std::string& text) {
    if (text.size() <= NameSanitizer::MaxLength) return;
    std::size_t end = NameSanitizer::MaxLength;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
}

}  // namespace

bool NameSanitizer::IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8Length(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string NameSanitizer::Sanitize(std::string_view name) {
    std::string text = RepairUtf8(name);
    for (;;) {
        std::string cleaner = RemoveMarkupOnce(text);
        if (cleaner == text) break;
        text = std::move(cleaner);
    }
    Cap(text);
    return text;
}
