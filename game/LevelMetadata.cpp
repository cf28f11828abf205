// The level metadata's registration and its look-ups over episodes, levels and maps.
#include "game/LevelMetadata.h"

#include <algorithm>

#include "engine/core/SceneManager.h"
#include "engine/core/TypeInfo.h"
#include "hud/Language.h"

namespace {

// Scene names are ASCII; the comparison must not depend on the device's language.
bool EqualsUpperCased(std::string_view a, std::string_view b) {
    // Maps only a to z by arithmetic, so 'q' becomes 'Q' while digits, underscores and bytes above
    // 127 pass unchanged. The library's toupper would consult the current locale.
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    // The size test comes first because std::equal takes no end for b here: with a longer a it
    // would read past the end of b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return upper(x) == upper(y); });
}

std::string LoadedSceneName() { return Engine::SceneManager::GetActiveScene().name(); }

}  // namespace

// The description is built on the first call and shared by later ones. Each registered name is a
// string apart from the member pointer, so renaming a member leaves the registered name as it was
// until the string is edited too.
const Engine::TypeInfo& LevelMetadata::DifficultyMultipliers::Type() {
    using M = DifficultyMultipliers;
    static const auto info =
        Engine::TypeInfo::Define<M>("LevelMetadata::DifficultyMultipliers")
            .Field("spawnsPerSpawnPoint", &M::spawnsPerSpawnPoint)
            .Field("meleeDamage", &M::meleeDamage)
            .Field("rangedRateOfFire", &M::rangedRateOfFire)
            .Field("aimTime", &M::aimTime)
            .Field("playerDamageReceivedMultiplier", &M::playerDamageReceivedMultiplier)
            .Field("playerDamageSelfMultiplier", &M::playerDamageSelfMultiplier);
    return info;
}

const Engine::TypeInfo& LevelMetadata::LevelDetails::Type() {
    // The Character enum is registered along with the record because dialogCharacter has that
    // type.
    static const auto info = Engine::TypeInfo::Define<LevelDetails>("LevelMetadata::LevelDetails")
                                 .Enum<KVDialogSystem::Character>()
                                 .Field("sceneName", &LevelDetails::sceneName)
                                 .Field("musicName", &LevelDetails::musicName)
                                 .Field("levelIntroDialog", &LevelDetails::levelIntroDialog)
                                 .Field("dialogCharacter", &LevelDetails::dialogCharacter)
                                 .Field("isCutscene", &LevelDetails::isCutscene);
    return info;
}

const Engine::TypeInfo& LevelMetadata::MultiplayerLevelDetails::Type() {
    using M = MultiplayerLevelDetails;
    // Names LevelDetails as the base, so only the two added fields are listed here; the scene
    // name, music and dialog fields are listed in LevelDetails::Type().
    static const auto info = Engine::TypeInfo::Define<M, LevelDetails>("LevelMetadata::MultiplayerLevelDetails")
                                 .Field("nameTag", &M::nameTag)
                                 .Field("mapImage", &M::mapImage);
    return info;
}

const Engine::TypeInfo& LevelMetadata::EpisodeDetails::Type() {
    static const auto info = Engine::TypeInfo::Define<EpisodeDetails>("LevelMetadata::EpisodeDetails")
                                 .Field("levels", &EpisodeDetails::levels);
    return info;
}

const Engine::TypeInfo& LevelMetadata::Type() {
    using L = LevelMetadata;
    // A field added to the class takes part in this description only once it has a line here. The
    // nested records describe themselves in their own Type().
    static const auto info =
        Engine::TypeInfo::Define<L, Engine::DataAsset>("LevelMetadata")
            .Field("easyDifficultyMultipliers", &L::easyDifficultyMultipliers)
            .Field("hardDifficultyMultipliers", &L::hardDifficultyMultipliers)
            .Field("nightmareDifficultyMultipliers", &L::nightmareDifficultyMultipliers)
            .Field("episodes", &L::episodes)
            .Field("defaultPlayer1Colours", &L::defaultPlayer1Colours)
            .Field("defaultPlayer2Colours", &L::defaultPlayer2Colours)
            .Field("defaultPlayer3Colours", &L::defaultPlayer3Colours)
            .Field("defaultPlayer4Colours", &L::defaultPlayer4Colours)
            .Field("defaultCustomizationPrimarySaturation", &L::defaultCustomizationPrimarySaturation)
            .Field("defaultCustomizationPrimaryBrightness", &L::defaultCustomizationPrimaryBrightness)
            .Field("defaultCustomizationSecondarySaturation", &L::defaultCustomizationSecondarySaturation)
            .Field("defaultCustomizationSecondaryBrightness", &L::defaultCustomizationSecondaryBrightness)
            .Field("defaultCustomizationIlluminationSaturation", &L::defaultCustomizationIlluminationSaturation)
            .Field("defaultCustomizationIlluminationBrightness", &L::defaultCustomizationIlluminationBrightness)
            .Field("multiplayerMaps", &L::multiplayerMaps)
            .Field("titleScreenSceneName", &L::titleScreenSceneName)
            .Field("dissolveShader", &L::dissolveShader)
            .Field("dissolveTexture", &L::dissolveTexture)
            .Field("dissolveSpeed", &L::dissolveSpeed);
    return info;
}

// The text is looked up on each call and not kept in the record, which holds only the key.
std::string LevelMetadata::MultiplayerLevelDetails::displayName() const { return Language::Get(nameTag); }

// Goes through the case-insensitive search, so it also finds multiplayer maps. The scene is asked
// for at each call, and nothing is cached that a scene change would have to reset.
std::shared_ptr<LevelMetadata::LevelDetails> LevelMetadata::currentLevelDetails() const {
    return GetCurrentLevel(LoadedSceneName());
}

// Works in three steps: loaded scene to entry, entry to its place, place to episode. A multiplayer
// map that stands in no episode passes the first step but gets -1 in the second, so the result is
// empty.
std::optional<LevelMetadata::EpisodeDetails> LevelMetadata::currentEpisodeDetails() const {
    int episodeIndex = -1, levelIndex = -1;
    GetLevelIndex(currentLevelDetails(), episodeIndex, levelIndex);
    // Also covers a scene without an entry, since GetLevelIndex leaves -1 for a null level.
    if (episodeIndex < 0 || episodeIndex >= static_cast<int>(episodes.size())) return std::nullopt;
    // The episode is copied, but its pointers still lead to the asset's own records, so an entry
    // taken from the copy can be passed to GetNextLevel and is found by identity.
    return episodes[static_cast<std::size_t>(episodeIndex)];
}

std::shared_ptr<LevelMetadata::LevelDetails> LevelMetadata::GetCurrentLevel(std::string_view sceneName) const {
    // Empty slots in the lists are skipped. A scene listed both in an episode and as a map yields
    // the episode's entry, because the maps are searched afterwards.
    for (const auto& episode : episodes)
        for (const auto& level : episode.levels)
            if (level && EqualsUpperCased(level->sceneName, sceneName)) return level;
    // The map is returned as a pointer to its LevelDetails base and shares ownership with the
    // list.
    for (const auto& map : multiplayerMaps)
        if (map && EqualsUpperCased(map->sceneName, sceneName)) return map;
    return nullptr;
}

// Compares pointers and not names, so two entries that use the same scene keep separate places. A
// copy of an entry is not found.
void LevelMetadata::GetLevelIndex(const std::shared_ptr<LevelDetails>& level, int& episodeIndex,
                                  int& levelIndex) const {
    // Both outputs are reset before the first return, so a caller never reads values left from an
    // earlier search.
    episodeIndex = -1;
    levelIndex = -1;
    // Without this test a null level would compare equal to an empty slot and report that slot's
    // place.
    if (!level) return;
    for (std::size_t e = 0; e < episodes.size(); ++e)
        for (std::size_t l = 0; l < episodes[e].levels.size(); ++l)
            if (episodes[e].levels[l] == level) {
                episodeIndex = static_cast<int>(e);
                levelIndex = static_cast<int>(l);
                // Leaves both loops at once, so an entry listed twice reports its first place.
                return;
            }
}

// Unlike GetCurrentLevel, case matters here: "level_01" does not find an entry named "Level_01".
std::shared_ptr<LevelMetadata::LevelDetails> LevelMetadata::GetLevelIndex(std::string_view sceneName,
                                                                          int& episodeIndex, int& levelIndex) const {
    episodeIndex = -1;
    levelIndex = -1;
    for (std::size_t e = 0; e < episodes.size(); ++e)
        for (std::size_t l = 0; l < episodes[e].levels.size(); ++l) {
            const auto& level = episodes[e].levels[l];
            if (level && level->sceneName == sceneName) {
                episodeIndex = static_cast<int>(e);
                levelIndex = static_cast<int>(l);
                return level;
            }
        }
    return nullptr;
}

std::shared_ptr<LevelMetadata::LevelDetails> LevelMetadata::GetNextLevel(
    const std::shared_ptr<LevelDetails>& level) const {
    // For an episode of three levels, the entry at index 1 gives next = 2 and returns the third
    // level. The entry at index 2 gives next = 3, which is not below the size, so the result is
    // null and the following episode is not entered.
    int episodeIndex = -1, levelIndex = -1;
    GetLevelIndex(level, episodeIndex, levelIndex);
    // Testing one index is enough, since GetLevelIndex sets both or leaves both at -1.
    if (episodeIndex < 0) return nullptr;
    const auto& levels = episodes[static_cast<std::size_t>(episodeIndex)].levels;
    const auto next = static_cast<std::size_t>(levelIndex) + 1;
    return next < levels.size() ? levels[next] : nullptr;
}

// Returns the derived record, so the caller reaches nameTag and mapImage without a cast.
std::shared_ptr<LevelMetadata::MultiplayerLevelDetails> LevelMetadata::GetMultiplayerDetails(
    std::string_view sceneName) const {
    for (const auto& map : multiplayerMaps)
        if (map && map->sceneName == sceneName) return map;
    return nullptr;
}
