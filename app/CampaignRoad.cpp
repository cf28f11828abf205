// The story's timeline along the campaign road and, through the credits, its verdict.
#include "app/CampaignRoad.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "enemies/ServerBoss.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/gui/GuiPanel.h"
#include "engine/gui/GuiText.h"
#include "framework/SaveGame.h"
#include "framework/SaveGameManager.h"
#include "framework/SaveSystem.h"
#include "game/BossLevelScript.h"
#include "game/CreditsScroller.h"
#include "game/CutsceneController.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/LevelManager.h"
#include "game/LevelMetadata.h"
#include "game/ScoreController.h"
#include "hud/HUD.h"
#include "hud/LocalizedText.h"
#include "menus/TitleMenu.h"
#include "player/Player.h"
#include "player/PlayerInventory.h"
#include "player/PlayerManager.h"
#include "player/Weapon.h"

namespace {

constexpr const char* TitleScene = "MainMenu";

// Drops the fraction and has no hours field: 3725.9 seconds gives "62:05".
std::string PlayTime(float seconds) {
    const int whole = static_cast<int>(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}

// Sums the kills over the local players. A player without a score adds nothing, and without a
// score controller or player manager the result is 0.
int LocalKills() {
    const ScoreController* scores = ScoreController::instance();
    const PlayerManager* players = PlayerManager::instance();
    if (!scores || !players) return 0;
    int kills = 0;
    for (const Player* player : players->GetLocalPlayers())
        if (const auto score = player ? scores->GetScore(player->playerInfo) : nullptr) kills += score->enemiesKilled;
    return kills;
}

// The tutorial's steps in the order the level teaches them, as the story names them.
constexpr const char* TutorialSteps[] = {"move", "look", "find the power node", "shoot the power node", "escape"};
constexpr int TutorialStepCount = static_cast<int>(std::size(TutorialSteps));

// Takes the zero-based state, so 2 gives "tutorial step 3 of 5: find the power node", and an index
// outside the table gives "?" as the name. The constructor's handler and Judge both build their
// text here, which keeps the two equal.
std::string TutorialStep(int index) {
    const std::string name = index >= 0 && index < TutorialStepCount ? TutorialSteps[index] : "?";
    return "tutorial step " + std::to_string(index + 1) + " of " + std::to_string(TutorialStepCount) + ": " + name;
}

// The instruction a HUD shows, or empty while its panel is away or has never been given one.
std::string InstructionOn(const HUD& hud) {
    const Engine::GuiText* text = hud._instructionText.get();
    const Engine::GuiPanel* panel = hud._instructionPanel.get();
    const LocalizedText* localized = text ? text->GetComponent<LocalizedText>() : nullptr;
    if (!text || !panel || panel->lastTransition() != Engine::GuiTransitionKind::BringInForward) return {};
    // A text with no LocalizedText component still counts as an instruction; one whose tag is
    // empty does not.
    if (localized && localized->LocalizedTag().empty()) return {};
    return Engine::StripGuiTextTags(text->text());
}

bool IsCoop() {
    const GameSession* session = GameSession::instance();
    return session && session->gameMode == GameSession::GameMode::Coop;
}

}  // namespace

// One flag for the whole process, off by default. It governs the verdict alone: with it off the
// timeline is still printed, but Judge hands the road's result back unchanged.
bool& CampaignRoad::throughCredits() {
    static bool through = false;
    return through;
}

// The initialisers keep the tutorial handlers already set before the body replaces them, and the
// kept ones are not called while this object lives. The new handlers capture this object, so it
// must not be moved or copied while they are in place.
CampaignRoad::CampaignRoad(std::FILE* out)
    : _out(out), _tutorialStep(Tutorial::stepStarted), _tutorialEnd(Tutorial::elevatorReached) {
    // The event brings no scene name, so the step takes the scene that Observe last recorded.
    Tutorial::stepStarted = [this](const Tutorial&, Tutorial::TutorialState state) {
        Step(_scene + ": " + TutorialStep(static_cast<int>(state)));
    };
    Tutorial::elevatorReached = [this](const Tutorial&) { Step(_scene + ": the tutorial ends at the elevator"); };
}

// Puts the kept handlers back. If two of these objects overlap, the later one must go first, or
// the wrong handlers are restored.
CampaignRoad::~CampaignRoad() {
    Tutorial::stepStarted = std::move(_tutorialStep);
    Tutorial::elevatorReached = std::move(_tutorialEnd);
}

// Records the text and prints it with its time. Judge compares these texts or their beginnings, so
// a change of wording in a Step call needs the same change in Judge. Time and frame are printed
// but not recorded, so matching does not depend on when a step came.
void CampaignRoad::Step(const std::string& what) {
    _steps.push_back(what);
    std::fprintf(_out, "story: %7.2f s (frame %d): %s\n", static_cast<double>(Engine::Time::time()), _frame,
                 what.c_str());
}

// Each local player's weapons held and rounds, and the weapon in hand, in one line.
std::string CampaignRoad::Carried() const {
    // A player holding weapon 0 with 50 rounds and weapon 1 with 8, the second in hand, gives "[
    // 0:50 1:8 holding 1]". WatchLevel compares two such lines as text, so the format has to stay
    // the same for both.
    std::string carried;
    const PlayerManager* players = PlayerManager::instance();
    if (!players) return carried;
    for (const Player* player : players->GetLocalPlayers()) {
        const PlayerInventory* inventory = player ? player->inventory.get() : nullptr;
        if (!inventory) continue;
        carried += "[";
        for (int i = 0; i < static_cast<int>(inventory->selectableWeapons.size()); ++i)
            if (inventory->IsWeaponAvailable(i))
                carried.append(" ").append(std::to_string(i)).append(":").append(
                    std::to_string(inventory->GetAmmoCount(inventory->GetWeaponFromIndex(i))));
        carried.append(" holding ").append(std::to_string(inventory->GetWeaponIndex(player->currentWeapon.get())));
        carried += "]";
    }
    return carried;
}

// Meant to run after each frame. The scene change is handled first so that the watchers below
// start a new scene with cleared flags; the title is checked last, after the steps of the frame.
void CampaignRoad::Observe(int frame) {
    _frame = frame;
    const std::string scene = Engine::SceneManager::GetActiveScene().name();
    if (scene != _scene) {
        _scene = scene;
        // These flags belong to one scene. The steps, the faults and what the players carried out
        // span scenes and are kept.
        _inPlay = _ended = _doorCinematic = _bossBeaten = false;
        // With -1 here, shot 0 is the one that follows in order when a cutscene begins.
        _shot = -1;
        _creditsRolling = false;
        // Judge begins its list of expected steps at this scene, so the title and the loading
        // scene, which are not levels, are passed over.
        if (_firstScene.empty() && scene != TitleScene && scene != "Transition") _firstScene = scene;
    }
    WatchLevel();
    WatchCutscene();
    WatchInstructions();
    // The title counts as a return only once some step has been recorded, so a title seen before
    // the game starts is ignored. The flag lets it count once.
    if (!_atTitle && scene == TitleScene && TitleMenu::hasInstance() && !_steps.empty()) {
        _atTitle = true;
        Step("back at the title");
    }
}

// Follows a playable level from its first Playing state to Finishing. Scenes with a cutscene
// controller are left to WatchCutscene, and scenes the metadata does not list, or lists as
// cutscenes, are ignored.
void CampaignRoad::WatchLevel() {
    const GameController* controller = GameController::instance();
    if (!controller || CutsceneController::hasInstance()) return;
    const LevelMetadata* metadata = LevelMetadata::instance();
    const auto entry = metadata ? metadata->GetCurrentLevel(_scene) : nullptr;
    if (!entry || entry->isCutscene) return;
    const GameController::State state = controller->state();
    if (!_inPlay && state == GameController::State::Playing) {
        _inPlay = true;
        Step(_scene + " in play");
        // Whether the level holds a boss is noted as it comes into play, and Judge asks for the
        // boss steps on that ground. A level entered again is not listed twice.
        if (Engine::FindObjectOfType<ServerBoss>() &&
            std::find(_bossLevels.begin(), _bossLevels.end(), _scene) == _bossLevels.end())
            _bossLevels.push_back(_scene);
        if (Engine::FindObjectOfType<Tutorial>() &&
            std::find(_tutorialLevels.begin(), _tutorialLevels.end(), _scene) == _tutorialLevels.end())
            _tutorialLevels.push_back(_scene);
        // Reached through a cutscene, the players hold what they carried out of the level before it.
        if (!_carriedFrom.empty()) {
            const std::string now = Carried();
            // One round more or less, or another weapon in hand, makes the lines differ and is a
            // fault.
            if (now != _carriedOut)
                _faults.push_back(_scene + " came into play with " + now + ", not the " + _carriedOut +
                                  " carried out of " + _carriedFrom);
            else
                std::fprintf(_out, "story: %s: the players carry what they carried out of %s: %s\n", _scene.c_str(),
                             _carriedFrom.c_str(), now.c_str());
            // Emptied so that the check is made once, at the first level in play after the
            // cutscene.
            _carriedFrom.clear();
        }
    }
    if (!_inPlay) return;
    if (const BossLevelScript* script = Engine::FindObjectOfType<BossLevelScript>()) {
        if (!_doorCinematic && script->doorSequenceActivated()) {
            _doorCinematic = true;
            Step(_scene + ": the door cinematic plays");
        }
        const ServerBoss* boss = Engine::FindObjectOfType<ServerBoss>();
        // A dead boss is not enough: the step waits until the level script has started a countdown
        // as well.
        if (!_bossBeaten && boss && boss->state() == ServerBoss::State::Dead && script->countdownsStarted() > 0) {
            _bossBeaten = true;
            Step(_scene + ": the boss is beaten and the self-destruct countdown runs");
        }
    }
    // Finishing may last many frames; _ended records the end once per scene entry.
    if (!_ended && state == GameController::State::Finishing) {
        _ended = true;
        const LevelManager* level = LevelManager::instance();
        Step(_scene + " ends: " + PlayTime(level ? level->GameTimeSinceLevelStart() : 0) + " played, " +
             std::to_string(LocalKills()) + " kills");
        // The load is noted only when a cutscene follows, and it is then held until the next
        // playable level. The metadata cannot be null here, since entry came from it.
        const auto next = metadata->GetNextLevel(entry);
        if (next && next->isCutscene) {
            _carriedOut = Carried();
            _carriedFrom = _scene;
        }
    }
}

// Each instruction as it comes onto a local player's HUD and as it goes.
void CampaignRoad::WatchInstructions() {
    // These lines are printed but not recorded as steps, so instructions have no part in the
    // verdict.
    const PlayerManager* players = PlayerManager::instance();
    const std::vector<Player*> locals = players ? players->GetLocalPlayers() : std::vector<Player*>{};
    // A player who joins starts with an empty entry, so the first instruction shown to them is
    // printed as a change.
    _instructions.resize(locals.size());
    for (std::size_t i = 0; i < locals.size(); ++i) {
        const HUD* hud = locals[i] ? locals[i]->playerHUD.get() : nullptr;
        const std::string shown = hud ? InstructionOn(*hud) : std::string();
        // Only changes are printed. When one instruction replaces another directly, the new one is
        // printed with no "put away" line between.
        if (shown == _instructions[i]) continue;
        if (shown.empty())
            std::fprintf(_out, "story: player %zu instruction put away\n", i);
        else
            std::fprintf(_out, "story: player %zu instruction: %s\n", i, shown.c_str());
        _instructions[i] = shown;
    }
}

// Turns the controller's shot index into steps and then follows the credits, which may start and
// end while the same shot stays current.
void CampaignRoad::WatchCutscene() {
    const CutsceneController* controller = CutsceneController::instance();
    if (!controller) return;
    const auto& shots = controller->cutsceneShots();
    const int index = controller->currentShotIndex();
    // An index outside the shot list, such as before the first shot or past the last, is no new
    // shot.
    if (index != _shot && index >= 0 && index < static_cast<int>(shots.size())) {
        // Shots must advance by one. Going from index 1 to index 3 records "went from shot 2 to
        // shot 4"; a step backwards is a fault too. The new shot is still recorded, so the
        // timeline goes on.
        if (index != _shot + 1)
            _faults.push_back(_scene + " went from shot " + std::to_string(_shot + 1) + " to shot " +
                              std::to_string(index + 1));
        _shot = index;
        Step(_scene + " shot " + std::to_string(index + 1) + " of " + std::to_string(shots.size()) + ": " +
             shots[static_cast<std::size_t>(index)].name);
        // Comes as the last shot begins, not as it ends.
        if (index + 1 == static_cast<int>(shots.size())) Step(_scene + ": all " + std::to_string(shots.size()) + " shots");
    }
    const CreditsScroller* credits = Engine::FindObjectOfType<CreditsScroller>();
    if (credits && credits->isActive() && !_creditsRolling) {
        _creditsRolling = true;
        _creditsStarted = Engine::Time::time();
        Step(_scene + ": the credits roll");
    }
    // The end is seen when the scroller is still there but no longer active; a scroller that has
    // gone from the scene does not count as an end.
    if (_creditsRolling && credits && !credits->isActive()) {
        _creditsRolling = false;
        char text[64];
        std::snprintf(text, sizeof text, ": the credits end after %.2f s",
                      static_cast<double>(Engine::Time::time() - _creditsStarted));
        Step(_scene + text);
    }
}

// Builds the list of steps the episode calls for, looks for them in order among those recorded,
// then checks the save slot. The result starts as the road's own and can only turn to 1, so a road
// that failed never passes here.
int CampaignRoad::Judge(int roadResult) const {
    if (!throughCredits()) return roadResult;
    int result = roadResult;
    const auto fault = [&](const std::string& what) {
        std::fprintf(_out, "story: the road broke: %s\n", what.c_str());
        result = 1;
    };
    for (const std::string& each : _faults) fault(each);

    // What the episode calls for from the road's first level on, each in its place.
    std::vector<std::string> expected;
    const LevelMetadata* metadata = LevelMetadata::instance();
    int episode = -1, index = -1;
    const auto first = metadata ? metadata->GetLevelIndex(_firstScene, episode, index) : nullptr;
    // Without a first entry there is no episode to index, so the verdict ends here, before episode
    // and index are used.
    if (!first) {
        fault("the road began in " + _firstScene + ", no entry of the campaign");
        return result;
    }
    const auto& levels = metadata->episodes[static_cast<std::size_t>(episode)].levels;
    // Starts at the road's first level, so a game begun later in the episode is not asked for the
    // entries before it.
    for (std::size_t i = static_cast<std::size_t>(index); i < levels.size(); ++i) {
        const auto& entry = levels[i];
        if (!entry) continue;
        const std::string& name = entry->sceneName;
        if (entry->isCutscene) {
            // Its steps are its shots, all of them in order; the episode's last entry holds the credits.
            const auto from = std::find_if(_steps.begin(), _steps.end(),
                                           [&](const std::string& s) { return s.rfind(name + " shot 1 of", 0) == 0; });
            const auto all = std::find_if(_steps.begin(), _steps.end(),
                                          [&](const std::string& s) { return s.rfind(name + ": all ", 0) == 0; });
            if (from == _steps.end() || all == _steps.end()) {
                // No recorded step has this text, so the search below fails on it and names the
                // cutscene.
                expected.push_back(name + ": all its shots");
                continue;
            }
            // Copies the recorded steps from the first shot to the "all" line, since their texts
            // hold shot names and counts. Skipped shots are caught by the faults of WatchCutscene,
            // not by this copy.
            for (auto s = from; s <= all; ++s) expected.push_back(*s);
            if (i + 1 == levels.size()) {
                const auto ended = std::find_if(_steps.begin(), _steps.end(), [&](const std::string& s) {
                    return s.rfind(name + ": the credits end", 0) == 0;
                });
                expected.push_back(name + ": the credits roll");
                // The recorded text holds the measured seconds, so it is found by its beginning.
                // If it is missing, the bare text stands in and cannot match.
                expected.push_back(ended == _steps.end() ? name + ": the credits end" : *ended);
            }
            continue;
        }
        expected.push_back(name + " in play");
        // The tutorial's steps, each begun by the level's message for it, in the order they teach, to its end.
        if (std::find(_tutorialLevels.begin(), _tutorialLevels.end(), name) != _tutorialLevels.end()) {
            for (int step = 0; step < TutorialStepCount; ++step)
                expected.push_back(name + ": " + TutorialStep(step));
            expected.push_back(name + ": the tutorial ends at the elevator");
        }
        if (std::find(_bossLevels.begin(), _bossLevels.end(), name) != _bossLevels.end()) {
            expected.push_back(name + ": the door cinematic plays");
            expected.push_back(name + ": the boss is beaten and the self-destruct countdown runs");
        }
        const auto ended = std::find_if(_steps.begin(), _steps.end(),
                                        [&](const std::string& s) { return s.rfind(name + " ends: ", 0) == 0; });
        // The recorded line holds the time played and the kills; the short form matches no step
        // and so reports a level that never ended.
        expected.push_back(ended == _steps.end() ? name + " ends" : *ended);
    }
    expected.push_back("back at the title");

    // The steps in the order they came, a level's repeated entry after a restart counted once.
    std::vector<std::string> seen;
    for (const std::string& s : _steps)
        if (std::find(seen.begin(), seen.end(), s) == seen.end()) seen.push_back(s);
    std::size_t at = 0;
    for (const std::string& want : expected) {
        // Each search starts after the previous match, so extra steps may lie between but the
        // order must hold. With A, B, C seen and A, C wanted, A sets the start to 1, C is found at
        // 2 and the start becomes 3.
        const auto found = std::find(seen.begin() + static_cast<std::ptrdiff_t>(at), seen.end(), want);
        if (found == seen.end()) {
            fault("the step \"" + want + "\" never came in its place");
            // Stops at the first missing step; the slot is still checked afterwards.
            break;
        }
        at = static_cast<std::size_t>(found - seen.begin()) + 1;
    }

    // The slot the game was played in, read back as the title's slot screen reads it: the episode's last entry.
    const SaveGameManager* saves = SaveGameManager::instance();
    const GameSession* session = GameSession::instance();
    // The slot is looked up as co-op when either the mode or the number of local players says so.
    const bool coop = IsCoop() || (session && session->numLocalPlayers > 1);
    const int players = std::max(1, session ? session->numLocalPlayers : 1);
    const std::shared_ptr<SaveGame> save =
        saves ? Framework::SaveSystem::LoadGameData<SaveGame>(saves->GetSaveSlotIndex(coop, 0)) : nullptr;
    const auto saved = save && metadata ? metadata->GetCurrentLevel(save->currentLevel) : nullptr;
    // The order of the tests matters: a missing save is caught here, so the branches below can
    // read its fields.
    if (!save || !SaveGameManager::IsSaveValid(save, players))
        fault("the slot holds no valid save after the credits");
    else if (!saved || saved != levels.back())
        fault("the slot names " + save->currentLevel + " after the credits, not the episode's end " +
              (levels.back() ? levels.back()->sceneName : std::string("none")));
    else
        std::fprintf(_out, "story: the slot reads %s, the episode's last entry: the episode is finished\n",
                     save->currentLevel.c_str());
    if (result == 0)
        std::fprintf(_out, "story: the whole episode came in order, %zu steps, through the credits to the title\n",
                     expected.size());
    return result;
}
