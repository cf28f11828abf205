// A build configuration's items and the invariant parsing and writing of their values.
#include "framework/BuildConfig.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"

namespace {

// Looks up settings by key in a plain list and converts their text to and from booleans, integers
// and floats without consulting the locale. A typed getter finds the first matching item, trims
// and parses its text, and logs a warning when parsing fails. The typed setters format the value
// and store it through GetOrCreateItem, so they change the same first match that the getters see.
// The number writers produce text that the matching parsers accept.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    // The empty test must come first, since front() and back() are undefined on an empty view;
    // text of blanks alone ends up empty.
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // Sizes are compared first because this form of std::equal assumes b is at least as long as a.
    // Only A to Z are folded, so the result does not depend on the locale.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// A leading '+' is allowed as well as '-'; the number must follow at once.
bool StripPlus(std::string_view& text) {
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        // std::from_chars takes a '-' itself, so without this test "+-5" would read as -5.
        if (!text.empty() && text[0] == '-') return false;
    }
    std::string_view digits = text;
    if (!digits.empty() && digits[0] == '-') digits.remove_prefix(1);
    // Requiring a digit or '.' keeps out the "inf" and "nan" spellings that std::from_chars
    // accepts for floats. A lone "." passes here and fails in the parse.
    return !digits.empty() && ((digits[0] >= '0' && digits[0] <= '9') || digits[0] == '.');
}

bool ParseInt(std::string_view text, int& value) {
    text = Trim(text);
    if (!StripPlus(text)) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test rejects trailing text such as "12px"; 2147483648 fails through the error code,
    // as it does not fit an int.
    return error == std::errc{} && end == text.data() + text.size();
}

bool ParseFloat(std::string_view text, float& value) {
    text = Trim(text);
    // These three spellings are the ones FloatText writes, matched in exact case; "+Infinity"
    // fails in StripPlus.
    if (text == "NaN") {
        value = std::numeric_limits<float>::quiet_NaN();
        return true;
    }
    if (text == "Infinity" || text == "-Infinity") {
        value = text[0] == '-' ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
        return true;
    }
    if (!StripPlus(text)) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

std::string FloatText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    char buffer[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same float:
    // 0.1f gives "0.1", and 1e20f gives "1e+20", stored as "1E+20".
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc{}) return "0";
    std::string text(buffer, end);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

}  // namespace

const Engine::TypeInfo& BuildConfig::Item::Type() {
    static const auto info =
        Engine::TypeInfo::Define<Item>("BuildConfig::Item").Field("key", &Item::key).Field("val", &Item::val);
    return info;
}

const Engine::TypeInfo& BuildConfig::Type() {
    static const auto info = Engine::TypeInfo::Define<BuildConfig, Engine::DataAsset>("BuildConfig")
                                 .Field("_name", &BuildConfig::_name)
                                 .Field("_items", &BuildConfig::_items);
    return info;
}

BuildConfig::Item* BuildConfig::GetItem(std::string_view key) {
    for (auto& item : _items)
        if (item.key == key) return &item;
    return nullptr;
}

const BuildConfig::Item* BuildConfig::GetItem(std::string_view key) const {
    return const_cast<BuildConfig*>(this)->GetItem(key);
}

BuildConfig::Item& BuildConfig::GetOrCreateItem(std::string_view key) {
    if (Item* item = GetItem(key)) return *item;
    // Adding an item may move the whole list, so item pointers and references obtained earlier
    // must not be used afterwards.
    _items.push_back(Item{std::string(key), {}});
    return _items.back();
}

bool BuildConfig::HasKey(std::string_view key) const {
    return GetItem(key) != nullptr;
}

void BuildConfig::DeleteKey(std::string_view key) {
    const auto it = std::find_if(_items.begin(), _items.end(), [key](const Item& item) { return item.key == key; });
    // Only the first match goes: if the key occurs twice, the later item becomes the one that
    // lookups find.
    if (it != _items.end()) _items.erase(it);
}

bool BuildConfig::GetBool(std::string_view key, bool defaultValue) const {
    const Item* item = GetItem(key);
    // The default covers only a missing key. An item that exists with empty text warns and reads
    // false.
    if (!item) return defaultValue;
    const std::string_view text = Trim(item->val);
    if (EqualsIgnoringCase(text, "true")) return true;
    if (!EqualsIgnoringCase(text, "false"))
        DebugUtils::LogWarning("BuildConfig ", _name, ": the value of \"", item->key,
                               "\" is not true or false; it reads false");
    return false;
}

int BuildConfig::GetInt(std::string_view key, int defaultValue) const {
    const Item* item = GetItem(key);
    if (!item) return defaultValue;
    int value = 0;
    if (ParseInt(item->val, value)) return value;
    DebugUtils::LogWarning("BuildConfig ", _name, ": the value of \"", item->key,
                           "\" is not a 32-bit integer; it reads 0");
    return 0;
}

float BuildConfig::GetFloat(std::string_view key, float defaultValue) const {
    const Item* item = GetItem(key);
    if (!item) return defaultValue;
    float value = 0;
    if (ParseFloat(item->val, value)) return value;
    DebugUtils::LogWarning("BuildConfig ", _name, ": the value of \"", item->key, "\" is not a number; it reads 0");
    return 0;
}

std::string BuildConfig::GetString(std::string_view key, std::string_view defaultValue) const {
    const Item* item = GetItem(key);
    // The text is returned as stored, blanks included, unlike in the other getters.
    return item ? item->val : std::string(defaultValue);
}

void BuildConfig::SetBool(std::string_view key, bool val) {
    GetOrCreateItem(key).val = val ? "True" : "False";
}

void BuildConfig::SetInt(std::string_view key, int val) {
    GetOrCreateItem(key).val = std::to_string(val);
}

void BuildConfig::SetFloat(std::string_view key, float val) {
    GetOrCreateItem(key).val = FloatText(val);
}

void BuildConfig::SetString(std::string_view key, std::string_view val) {
    // The right side of an assignment is evaluated first, so val is copied before GetOrCreateItem
    // can grow the list, even when it views another item's text.
    GetOrCreateItem(key).val = std::string(val);
}
