// The localisation store: finding the languages among the resources, choosing the start language, loading a
// language's sheets and looking keys up.
#include "hud/Language.h"

#include <algorithm>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/core/JsonRecordReader.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TextAsset.h"
#include "engine/core/World.h"
#include "engine/gui/GuiFont.h"
#include "framework/DebugUtils.h"
#include "hud/LocalizedAsset.h"
#include "hud/StringExtensions.h"
#include "hud/XMLParser.h"

namespace {

// Holds one language's texts in static state and fills it on demand. Calls that need the state
// pass through EnsureInitialised, which resets and runs Initialise when the asset root differs
// from the one last read. Initialise lists the languages that have a sheet 0, picks a start
// language and gives it to SwitchLanguage, which checks it and leaves the loading to DoSwitch.
// DoSwitch replaces all sheets, fills them through ReadSheet and then refreshes the localised
// assets in the world.
constexpr std::string_view Unlocalised = "#!";

std::string SheetPath(std::string_view code, int sheet) {
    return std::string(Language::SheetFolder) + std::string(code) + "_" + std::to_string(sheet);
}

// Changes only the bytes a to z. The bytes of longer UTF-8 characters are all 0x80 or above, so
// accented letters pass through unchanged.
std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The result points at the asset's own text rather than a copy, and is null when the load gives no
// asset.
const std::string* LoadText(std::string_view path) {
    const auto* asset = Engine::Resources::Load<Engine::TextAsset>(path);
    return asset ? &asset->text() : nullptr;
}

// The settings text's lines, split at each line feed. A carriage return before a line feed is dropped, so a file
// written with CRLF line ends reads as the same lines.
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Added before the end test, so the piece after the last line feed counts too: an empty
        // text gives one empty line, and "1" followed by a line feed gives "1" and an empty line.
        lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::string Language::Get(std::string_view key) { return Get(0, key); }

std::string Language::Get(int sheet, std::string_view key) {
    // Tested before initialising, so literal text needs no language sheets: "#!OK" gives "OK".
    if (key.starts_with(Unlocalised)) return std::string(key.substr(Unlocalised.size()));
    EnsureInitialised();
    if (!_sheets) return "MISSING SHEET: " + std::to_string(sheet);
    const auto table = _sheets->find(sheet);
    if (table == _sheets->end()) return "MISSING SHEET: " + std::to_string(sheet);
    const auto entry = table->second.find(key);
    if (entry == table->second.end()) return "MISSING LANG:" + std::string(key);
    return entry->second;
}

bool Language::SwitchLanguage(LanguageCode code) {
    // Initialise itself calls this method; the root is already recorded by then, so this nested
    // call returns at once.
    EnsureInitialised();
    const std::string_view name = ToString(code);
    if (std::ranges::find(_availableLanguages, name) != _availableLanguages.end()) {
        DoSwitch(code);
        return true;
    }
    Engine::Debug::LogError("Could not switch from language " + std::string(ToString(_currentLanguage)) + " to " +
                            std::string(name));
    // Only DoSwitch and Reset assign the current language, so any other value than Reset's means
    // one was loaded, and it stays in use.
    if (_currentLanguage != LanguageCode::N) return false;
    if (_availableLanguages.empty()) {
        Engine::Debug::LogError("Please verify that you have the file: Resources/Languages/" + std::string(name));
        return false;
    }
    const std::string first = _availableLanguages.front();
    // The list was filled by probing sheet 0, so this language needs no second check and DoSwitch
    // is called directly.
    DoSwitch(GetLanguageEnum(first));
    Engine::Debug::LogError("Switched to " + first + " instead");
    return false;
}

bool Language::SwitchLanguage(std::string_view code) { return SwitchLanguage(GetLanguageEnum(code)); }

LanguageCode Language::CurrentLanguage() {
    EnsureInitialised();
    return _currentLanguage;
}

std::vector<std::string> Language::GetLanguages() {
    EnsureInitialised();
    return _availableLanguages;
}

// The index of the matching name is cast to the enum, so LanguageCodeNames and LanguageCode must
// keep the same order. This does not initialise the store: an unknown name met during Initialise
// gives the value Reset left.
LanguageCode Language::GetLanguageEnum(std::string_view code) {
    const std::string upper = UpperAscii(code);
    for (std::size_t i = 0; i < LanguageCodeNames.size(); ++i)
        if (LanguageCodeNames[i] == upper) return static_cast<LanguageCode>(i);
    // The code comes from a file or a setting: only its start is quoted.
    Engine::Debug::LogError("ERORR: There is no language: [" + Engine::Detail::Excerpt(upper) + "]");
    return _currentLanguage;
}

// Asks the resources directly and uses the code as given, without upper-casing it. Initialise
// relies on it while the store is still being filled.
bool Language::HasLanguageFile(std::string_view code, int sheet) {
    return Engine::Resources::Exists(SheetPath(code, sheet));
}

// Reads the resource again instead of the loaded tables, so texts put in with Set do not appear in
// the result.
std::string Language::GetLanguageFileContents(int sheet) {
    EnsureInitialised();
    const std::string path = SheetPath(ToString(_currentLanguage), sheet);
    if (!Engine::Resources::Exists(path)) return {};
    const std::string* text = LoadText(path);
    return text ? *text : std::string();
}

Engine::Object* Language::GetAsset(std::string_view name) {
    EnsureInitialised();
    const std::string path =
        std::string(AssetFolder) + std::string(ToString(_currentLanguage)) + "/" + std::string(name);
    if (!Engine::Resources::Exists(path)) return nullptr;
    return Engine::Resources::Load<Engine::DataAsset>(path);
}

void Language::Set(int sheet, std::string key, std::string text) {
    EnsureInitialised();
    // With no language loaded there is no map yet. A sheet number not seen before is created by
    // the indexing below, and the entry lasts until the next DoSwitch replaces the whole map.
    if (!_sheets) _sheets.emplace();
    (*_sheets)[sheet][std::move(key)] = std::move(text);
}

void Language::Reset() {
    _initialisedFor.reset();
    _availableLanguages.clear();
    _currentLanguage = LanguageCode::N;
    _sheets.reset();
}

void Language::EnsureInitialised() {
    const std::string& root = Engine::Resources::root().native();
    if (_initialisedFor && *_initialisedFor == root) return;
    Reset();
    // Must come after Reset, which clears it, and before Initialise, which re-enters this method
    // through SwitchLanguage and would otherwise recurse without end.
    _initialisedFor = root;
    Initialise();
}

void Language::Initialise() {
    // Comes before the switch at the end of this method, which can call LocalizeAsset on the
    // objects in the world.
    LocalizedAsset::ForgetFirstTextures();
    for (std::string_view name : LanguageCodeNames)
        if (HasLanguageFile(name, 0)) _availableLanguages.emplace_back(name);
    // The probe only asks whether each sheet 0 exists and loads none, so there is nothing to unload after it.

    LanguageCode defaultCode = LanguageCode::EN;
    // English is the choice when the settings are absent, cannot be loaded or have fewer than two
    // lines.
    bool preferEnglish = true;
    if (Engine::Resources::Exists(SettingsPath)) {
        if (const std::string* settings = LoadText(SettingsPath)) {
            const std::vector<std::string> lines = Lines(*settings);
            if (lines.size() >= 2) {
                defaultCode = GetLanguageEnum(lines[1]);
                // Only a line that is exactly "1" prefers English; any other first line selects
                // the code on the second.
                preferEnglish = lines[0] == "1";
            }
        }
    }
    const bool englishExists = std::ranges::find(_availableLanguages, "EN") != _availableLanguages.end();
    SwitchLanguage(preferEnglish && englishExists ? LanguageCode::EN : defaultCode);
}

// Does not check that the language has sheets; both callers settle that first.
void Language::DoSwitch(LanguageCode code) {
    const std::string_view name = ToString(code);
    Engine::PlayerPrefs::SetString(LastLanguageKey, name);
    // Set before the assets refresh below, because GetAsset builds its path from the current
    // language.
    _currentLanguage = code;
    _sheets.emplace();
    int missing = 0;
    // Misses add up and are not reset by a hit. With sheets 0, 1 and 5 present, the misses are 2
    // to 4 and 6 to 12, so the probing ends after number 12 and a sheet 13 would not be found.
    for (int number = 0; missing < MissingSheetsToStop; ++number) {
        const std::string path = SheetPath(name, number);
        if (!Engine::Resources::Exists(path)) {
            ++missing;
            continue;
        }
        // The table is created before its text is read, so a sheet that exists but yields no
        // entries answers look-ups with "MISSING LANG:" and not "MISSING SHEET: ".
        Sheet& sheet = (*_sheets)[number];
        if (const std::string* text = LoadText(path)) ReadSheet(path, *text, sheet);
    }
    // The localised pictures follow the language; the texts do not (each refreshes when its screen sets it again).
    if (Engine::World::current())
        for (LocalizedAsset* asset : Engine::FindObjectsOfType<LocalizedAsset>())
            asset->LocalizeAsset();
}

// Adds to the sheet from the first "entries" element under the parsed root; the path serves only
// the log messages. When a name occurs twice, the later entry wins.
void Language::ReadSheet(std::string_view path, const std::string& contents, Sheet& sheet) {
    const XMLNode root = XMLParser().Parse(contents);
    const XMLNodeList* entries = root.children("entries");
    if (!entries || entries->empty()) {
        Engine::Debug::LogWarning("Language: the sheet " + std::string(path) + " has no entries element");
        return;
    }
    const XMLNodeList* items = entries->front()->children("entry");
    // An entries element without any entry is accepted silently and leaves the sheet as it was.
    if (!items) return;
    for (const auto& entry : *items) {
        const std::string* key = entry->attribute("name");
        if (!key) {
            Engine::Debug::LogWarning("Language: an entry of the sheet " + std::string(path) +
                                      " has no name; it is skipped");
            continue;
        }
        // The sheets mark a line break with a slash and an n, so "One/nTwo" becomes two lines.
        // Unescaping runs first, so a mark that only appears through unescaping is converted as
        // well.
        sheet[*key] = StringExtensions::ReplaceAll(StringExtensions::UnescapeXML(entry->text()), "/n", "\n");
    }
}

void Language::AddStringToSet(std::string_view line, std::set<char32_t>& characters) {
    // UTF-8 read by hand: a malformed byte counts as itself, so no text reads past its end.
    std::vector<char32_t> read;
    for (std::size_t i = 0; i < line.size();) {
        const auto lead = static_cast<unsigned char>(line[i]);
        // The lead byte's high bits give the length. A continuation byte or other unmatched lead
        // gets length 1 and so counts as itself.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                                   : (lead >> 3) == 0x1E                 ? 4
                                                                                         : 1;
        // The shifted mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. For C3 A9, the lead gives 3, and 3 shifted left by six joined with 0x29 gives
        // E9.
        char32_t character = length == 1 ? lead : lead & (0x7F >> length);
        // Checked before any following byte is read, so a character cut off at the end of the line
        // is never read past it.
        bool valid = i + length <= line.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(line[i + k]);
            valid = (next & 0xC0) == 0x80;
            character = (character << 6) | (next & 0x3F);
        }
        if (!valid) {
            read.push_back(lead);
            // Moves on by one byte only, so the bytes after a malformed lead are each tried again
            // as a start.
            ++i;
            continue;
        }
        read.push_back(character);
        i += length;
    }
    // The count has to be logged ahead of the characters, which is why they are collected first.
    DebugUtils::Log("length: ", read.size());
    for (char32_t character : read) {
        DebugUtils::Log(Engine::GuiFont::ToUtf8(character));
        characters.insert(character);
    }
}

// Covers the texts, not the keys, of the sheets loaded at the moment, so gathering the characters
// of several languages takes a switch and a call for each. The set removes duplicates and supplies
// the order.
std::string Language::UniqueCharacters(bool upperCase) {
    EnsureInitialised();
    std::set<char32_t> characters;
    if (_sheets)
        for (const auto& [number, sheet] : *_sheets)
            for (const auto& [key, text] : sheet) AddStringToSet(upperCase ? UpperAscii(text) : text, characters);
    std::string all;
    for (char32_t c : characters) all += Engine::GuiFont::ToUtf8(c);
    Engine::Debug::Log("Total Unique Characters: " + std::to_string(characters.size()));
    Engine::Debug::Log(all);
    return all;
}

std::string Language::GetUniqueCharacters() { return UniqueCharacters(true); }
std::string Language::GetUniqueCharactersWithLower() { return UniqueCharacters(false); }
