// Key look-ups in the loaded language sheets.
#include "hud/Language.h"

namespace {

constexpr std::string_view Unlocalised = "#!";

}  // namespace

std::string Language::Get(std::string_view key) { return Get(0, key); }

std::string Language::Get(int sheet, std::string_view key) {
    if (key.starts_with(Unlocalised)) return std::string(key.substr(Unlocalised.size()));
    const auto table = _sheets.find(sheet);
    if (table == _sheets.end()) return "MISSING SHEET: " + std::to_string(sheet);
    const auto entry = table->second.find(key);
    if (entry == table->second.end()) return "MISSING LANG:" + std::string(key);
    return entry->second;
}

void Language::Set(int sheet, std::string key, std::string text) { _sheets[sheet][std::move(key)] = std::move(text); }
