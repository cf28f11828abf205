// Text helpers of the localisation store.
#include "hud/StringExtensions.h"

namespace StringExtensions {

// Copies the text piece by piece, putting `to` wherever `from` matches; UnescapeXML chains five
// such passes.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty `from` would match at the same place forever, so the text is returned as it is.
    if (from.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t found = text.find(from); found != std::string_view::npos; found = text.find(from, start)) {
        out.append(text, start, found - start);
        out.append(to);
        start = found + from.size();
    }
    out.append(text, start);
    return out;
}

std::string UnescapeXML(std::string_view text) {
    std::string out(text);
    if (out.empty()) return out;
    out = ReplaceAll(out, "&apos;", "'");
    out = ReplaceAll(out, "&quot;", "\"");
    out = ReplaceAll(out, "&gt;", ">");
    out = ReplaceAll(out, "&lt;", "<");
    // Decoding the ampersand earlier would let its result form a new reference for a later pass.
    return ReplaceAll(out, "&amp;", "&");
}

}  // namespace StringExtensions
