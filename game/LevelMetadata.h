// LevelMetadata: the data asset of the campaign's episodes and levels, the multiplayer maps, the difficulty
// multipliers, the default player colours and colour settings, the title scene and the dissolve settings.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Argument.h"
#include "engine/core/Ref.h"
#include "framework/DataAssetSingleton.h"
#include "game/KVDialogSystem.h"
#include "player/PlayerColours.h"

namespace Engine {
class TypeInfo;
}

class LevelMetadata : public DataAssetSingleton<LevelMetadata> {
public:
    // Six multipliers of enemy and damage tuning for one difficulty; all 1 is neutral.
    struct DifficultyMultipliers {
        float spawnsPerSpawnPoint = 1;             // enemies per spawn point
        float meleeDamage = 1;                     // enemy melee damage
        float rangedRateOfFire = 1;                // enemy rate of fire
        float aimTime = 1;                         // enemy aiming time
        float playerDamageReceivedMultiplier = 1;  // damage a player takes
        float playerDamageSelfMultiplier = 1;      // damage a player does to himself

        friend bool operator==(const DifficultyMultipliers&, const DifficultyMultipliers&) = default;

        static const Engine::TypeInfo& Type();
    };

    // One entry of an episode: a playable level or a cutscene scene. Entries are known by identity: the look-ups
    // hand out the asset's own records.
    struct LevelDetails : Engine::SharedRecord {
        std::string sceneName;         // also what a save slot stores as its level
        std::string musicName;         // names the level's music cue
        std::string levelIntroDialog;  // localisation key of the line spoken on entering
        KVDialogSystem::Character dialogCharacter = KVDialogSystem::Character::AI;
        bool isCutscene = false;

        static const Engine::TypeInfo& Type();
    };

    struct MultiplayerLevelDetails : LevelDetails {
        std::string nameTag;                   // localisation key of the map's name
        Engine::Ref<Engine::Object> mapImage;  // the map's picture in the map menus and the vote

        // The map's localised name.
        std::string displayName() const;

        static const Engine::TypeInfo& Type();
    };

    struct EpisodeDetails {
        std::vector<std::shared_ptr<LevelDetails>> levels;  // in playing order

        static const Engine::TypeInfo& Type();
    };

    DifficultyMultipliers easyDifficultyMultipliers;
    DifficultyMultipliers hardDifficultyMultipliers;
    DifficultyMultipliers nightmareDifficultyMultipliers;
    std::vector<EpisodeDetails> episodes;
    PlayerColours defaultPlayer1Colours;  // also remote players whose hues are unknown
    PlayerColours defaultPlayer2Colours;
    PlayerColours defaultPlayer3Colours;
    PlayerColours defaultPlayer4Colours;
    int defaultCustomizationPrimarySaturation = 255;  // 0 to 255
    int defaultCustomizationPrimaryBrightness = 255;
    int defaultCustomizationSecondarySaturation = 255;
    int defaultCustomizationSecondaryBrightness = 255;
    int defaultCustomizationIlluminationSaturation = 255;
    int defaultCustomizationIlluminationBrightness = 255;
    std::vector<std::shared_ptr<MultiplayerLevelDetails>> multiplayerMaps;  // in menu order
    std::string titleScreenSceneName;
    Engine::Ref<Engine::Object> dissolveShader;
    Engine::Ref<Engine::Object> dissolveTexture;
    float dissolveSpeed = 1;

    // The entry of the loaded scene, or null.
    std::shared_ptr<LevelDetails> currentLevelDetails() const;
    // The episode holding the loaded scene's entry, or none.
    std::optional<EpisodeDetails> currentEpisodeDetails() const;

    // Names compared in upper case: every episode's levels in order first, then the multiplayer maps; null when
    // nothing matches.
    std::shared_ptr<LevelDetails> GetCurrentLevel(std::string_view sceneName) const;
    // Where this very entry stands in the episodes; both -1 when it is in none.
    void GetLevelIndex(const std::shared_ptr<LevelDetails>& level, int& episodeIndex, int& levelIndex) const;
    // The first campaign entry whose scene name is exactly the name (maps are not searched), with its place; null
    // and both -1 when there is none.
    std::shared_ptr<LevelDetails> GetLevelIndex(std::string_view sceneName, int& episodeIndex, int& levelIndex) const;
    // The entry after this one in its own episode; null after an episode's last entry, for an entry in no
    // episode and for null.
    std::shared_ptr<LevelDetails> GetNextLevel(const std::shared_ptr<LevelDetails>& level) const;
    // The first map whose scene name is exactly the name, or null.
    std::shared_ptr<MultiplayerLevelDetails> GetMultiplayerDetails(std::string_view sceneName) const;

    // Medium has no stored record: a fresh neutral one.
    static DifficultyMultipliers normalDifficultyMultipliers() { return {}; }

    static const Engine::TypeInfo& Type();
};
