// Language: the localisation store that turns a key into the current language's text. It has no scene object: it
// reads the language sheets among the resources on its first use and keeps them for the run.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "hud/LanguageCode.h"

namespace Engine {
class Object;
}

class Language {
public:
    // "0" or "1" (prefer English when it has sheets), then the default language code, one a line.
    static constexpr std::string_view SettingsPath = "Languages/settings";
    // Sheets are "Languages/" + code + "_" + number, from 0.
    static constexpr std::string_view SheetFolder = "Languages/";
    // The code of the language last loaded, written at every load; the start language does not read it.
    static constexpr std::string_view LastLanguageKey = "R7K_lastLanguage";
    // Probing sheet numbers stops once this many numbers in all have had no sheet.
    static constexpr int MissingSheetsToStop = 10;

    // The text of the key in sheet 0.
    static std::string Get(std::string_view key);
    // A key that begins with "#!" is not looked up: the rest of it is the text. Lookups never fail: a sheet that is
    // not loaded reads "MISSING SHEET: " + its number, a key the sheet lacks "MISSING LANG:" + the key, so gaps
    // show on screen.
    static std::string Get(int sheet, std::string_view key);

    // Loads the language when it has sheets and returns true. Otherwise logs, keeps a loaded language and returns
    // false; with none loaded yet it loads the first available one instead (still false).
    static bool SwitchLanguage(LanguageCode code);
    // The same for a code name in any case.
    static bool SwitchLanguage(std::string_view code);
    static LanguageCode CurrentLanguage();
    // The names of the codes that have a sheet 0, in code order.
    static std::vector<std::string> GetLanguages();
    // The code of that name after upper-casing; an unknown name is logged and gives the current language.
    static LanguageCode GetLanguageEnum(std::string_view code);
    static bool HasLanguageFile(std::string_view code, int sheet);
    // The text of that sheet of the current language (empty when it has none).
    static std::string GetLanguageFileContents(int sheet);
    // Localised pictures are "Languages/Assets/" + code + "/" + name.
    static constexpr std::string_view AssetFolder = "Languages/Assets/";
    // The current language's asset of that name, or null when it has none.
    static Engine::Object* GetAsset(std::string_view name);

    // Font-preparation aids: every distinct character of every loaded text (upper-cased first, or as written),
    // logged with their count and returned as one text, in code-point order.
    static std::string GetUniqueCharacters();
    static std::string GetUniqueCharactersWithLower();
    // Adds each character of the line to the set, logging "length: " + the line's length in characters and then
    // each character, one a line, in development builds.
    static void AddStringToSet(std::string_view line, std::set<char32_t>& characters);

    // Puts one key's text into a loaded sheet, as loading a language does (the store initialises first).
    static void Set(int sheet, std::string key, std::string text);
    // Forgets everything read, so the next use initialises again from the resources as they are then. The store
    // also initialises again by itself when the asset root changes (a new engine run on other assets).
    static void Reset();

private:
    using Sheet = std::map<std::string, std::string, std::less<>>;

    static void EnsureInitialised();
    static void Initialise();
    static void DoSwitch(LanguageCode code);
    static void ReadSheet(std::string_view path, const std::string& contents, Sheet& sheet);
    static std::string UniqueCharacters(bool upperCase);

    // The asset root the store was read from, as text (cheaper to compare on every look-up than a path).
    static inline std::optional<std::string> _initialisedFor;
    static inline std::vector<std::string> _availableLanguages;
    static inline LanguageCode _currentLanguage = LanguageCode::N;
    // Sheet number to its key-to-text table; absent until the first load, replaced whole by each.
    static inline std::optional<std::map<int, Sheet>> _sheets;
};
