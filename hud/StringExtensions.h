// StringExtensions: text helpers of the localisation store.
#pragma once

#include <string>
#include <string_view>

namespace StringExtensions {

// Decodes the five character references once, in this order: "&apos;", "&quot;", "&gt;", "&lt;" and, last, "&amp;"
// (so "&amp;lt;" gives "&lt;"). No other reference, numeric ones included, is decoded.
std::string UnescapeXML(std::string_view text);
// Every occurrence of `from` replaced by `to`, left to right, never re-reading replaced text.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace StringExtensions
