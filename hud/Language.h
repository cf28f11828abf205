// Language: the localisation store that turns a key into the current language's text.
#pragma once

#include <map>
#include <string>
#include <string_view>

class Language {
public:
    // The text of the key in sheet 0.
    static std::string Get(std::string_view key);
    // A key that begins with "#!" is not looked up: the rest of it is the text. Lookups never fail: a sheet that is
    // not loaded reads "MISSING SHEET: " + its number, a key the sheet lacks "MISSING LANG:" + the key, so gaps
    // show on screen.
    static std::string Get(int sheet, std::string_view key);
    // Puts one key's text into a sheet, as loading a language does.
    static void Set(int sheet, std::string key, std::string text);

private:
    // Sheet number to its key-to-text table; filled when a language loads.
    static inline std::map<int, std::map<std::string, std::string, std::less<>>> _sheets;
};
