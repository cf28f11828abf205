// The campaign road's watch: the timeline of one run, each level's steps, scores, saves and restarts as they
// come, and the judgement of each level against what it holds.
#include "app/RoadWatch.h"
#include "app/RoadLevel.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "app/CampaignAchievements.h"
#include "app/CampaignSteps.h"
#include "enemies/AINodeMap.h"
#include "enemies/Enemy.h"
#include "enemies/EnemySpawner.h"
#include "enemies/EnemyWorld.h"
#include "enemies/ServerBoss.h"
#include "enemies/Turret.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/GamepadDevices.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/rendering/RenderLog.h"
#include "framework/SaveGameManager.h"
#include "framework/SaveSystem.h"
#include "game/Door.h"
#include "game/EndOfLevelController.h"
#include "game/EndSwitch.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/LevelExit.h"
#include "game/LevelManager.h"
#include "game/LevelMetadata.h"
#include "game/MusicManager.h"
#include "game/ScoreController.h"
#include "game/SecretDoor.h"
#include "menus/Menu.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/TitleMenu.h"
#include "player/ActorEffects.h"
#include "player/ActorHealth.h"
#include "player/Lightning.h"
#include "player/Pickup.h"
#include "player/Player.h"
#include "player/PlayerInventory.h"
#include "player/PlayerManager.h"
#include "player/Weapon.h"
#include "rendering/DecalManager.h"

using namespace CampaignSteps;

class RoadWatch::Watch {
public:
    Watch(std::string goal, std::FILE* out) : _goal(std::move(goal)), _out(out) {
        // The music manager's events pass through here on their way to the sound controller.
        MusicManager::EventSink& sink = MusicManager::fireEvent();
        _musicSink = sink;
        sink = [this](std::string_view name, int id) {
            std::fprintf(_out, "campaign: frame %d: music %.*s\n", _frame, static_cast<int>(name.size()), name.data());
            if (Level* level = Current()) level->music.emplace_back(name);
            return _musicSink ? _musicSink(name, id) : id;
        };
    }
    ~Watch() {
        MusicManager::fireEvent() = _musicSink;
        Release();
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // After each frame of play. False once the player has died.
    bool Observe(int frame) {
        _frame = frame;
        const std::string scene = Engine::SceneManager::GetActiveScene().name();
        if (scene != _scene) {
            _scene = scene;
            std::fprintf(_out, "campaign: frame %d: scene %s\n", frame, scene.c_str());
            _doors.clear();
            _pickups.clear();
            _weaponsHeld.clear();
            Enter(scene);
        }
        const GameController* controller = GameController::instance();
        const std::string state = controller ? std::string(GameController::StateName(controller->state())) : "none";
        const bool playing = controller && controller->state() == GameController::State::Playing;
        Level* level = Current();
        if (state != _state) {
            _state = state;
            std::fprintf(_out, "campaign: frame %d: match state %s\n", frame, state.c_str());
            if (level && controller && controller->state() == GameController::State::Finishing) {
                Reach(*level, Step::LevelEnded);
                CountScores(*level);
                _achievements.LevelFinished(level->scene, level->scoredKills.value_or(0), level->itemsFound.value_or(0),
                                            level->secretsFound.value_or(0));
                level->survivors = Survivors();
                level->enemiesComeBack = EnemiesComeBack();
                level->carried = Carried();
            }
        }
        const Player* player = LocalPlayer();
        // What the first frame in play asked of the device, counted since the frame before.
        if (playing && !_renderLogShown) {
            _renderLogShown = true;
            std::fprintf(_out, "campaign: frame %d: %s\n", frame, Engine::RenderLog::Summary().c_str());
        }
        Engine::RenderLog::Clear();
        if (level && level->played < 0 && playing && player) ReadContent(*level);
        if (level && level->played >= 0) {
            if (const EndSwitch* endSwitch = FixedObjects().endSwitch.get(); endSwitch && endSwitch->isPressed())
                Reach(*level, Step::SwitchPressed);
            // The alarm as the enemies see it: through their own look-up, which the level installs.
            if (EnemyWorld::isAlarmTriggered()) Reach(*level, Step::Alarm);
            if (BossBeaten()) Reach(*level, Step::BossBeaten);
        }
        if (_goalReachedAt < 0 && goalPlayed()) _goalReachedAt = frame;
        for (const auto& door : FixedObjects().doors) {
            const std::string& name = door->sceneObject()->name();
            auto [at, added] = _doors.try_emplace(name, door->isOpen());
            if (!added && at->second != door->isOpen()) {
                at->second = door->isOpen();
                std::fprintf(_out, "campaign: frame %d: door %s %s\n", frame, name.c_str(),
                             door->isOpen() ? "opens" : "shuts");
                if (level && door->isOpen() && door->isLocked) Reach(*level, Step::LockedDoorOpen);
            }
        }
        PressForScreens();
        WatchPickups();
        WatchSecrets();
        WatchBoss();
        CountKills();
        WatchSplats();
        WatchLightning();

        const ActorHealth* health = player ? player->actorHealth.get() : nullptr;
        if (health && health->isDead && !_restartPending) {
            if (ScriptedDeaths() == _deathsTaken) {
                std::fprintf(_out, "campaign: frame %d: the player died\n", frame);
                return false;
            }
            // The script's death: the game restarts the level, which must come back as it was first played.
            _deathsTaken = ScriptedDeaths();
            _restartPending = true;
            std::fprintf(_out, "campaign: frame %d: the player died, as the script asked\n", frame);
        }
        WatchDowned(level);
        if (_restartPending && level && playing && health && !health->isDead) {
            _restartPending = false;
            CheckPutBack(*level);
        }
        if (frame % FramesPerSecond == 0 && player) {
            const Engine::Vector3 p = player->transform()->position();
            std::fprintf(_out,
                         "campaign: second %d: %s, health %.0f, player at (%.2f, %.2f, %.2f), %d enemies, %d kills\n",
                         frame / FramesPerSecond, scene.c_str(), health ? static_cast<double>(health->health) : 0.0,
                         p.x, p.y, p.z, _alive, level ? level->kills : 0);
        }
        return true;
    }

    // The goal is reached once played with the player in it; an entry without play (the episode's end, back to the
    // title) once its menus are up.
    bool goalPlayed() const {
        // The title as the goal: the episode's end, back at its menus after the last entry.
        if (_goal == TitleScene && !_levels.empty() && _scene == TitleScene && TitleMenu::hasInstance()) return true;
        if (_levels.empty() || _levels.back().scene != _goal) return false;
        const Level& last = _levels.back();
        return last.played >= 0 || (last.cutscene && TitleMenu::hasInstance());
    }

    // 0 when every level the road entered before its goal was played to its end with each step its content calls
    // for, in order, and the goal was played; each level's record and each fault are printed.
    int Judge() const {
        int result = 0;
        for (std::size_t i = 0; i < _levels.size(); ++i) {
            const Level& level = _levels[i];
            // Only the goal, where the road stops, may be left unfinished.
            const bool goal = i + 1 == _levels.size() && level.scene == _goal;
            level.Print(_out);
            if (!level.Judge(_out, goal)) result = 1;
        }
        if (!_achievements.Report(_out)) result = 1;
        if (!goalPlayed()) {
            std::fprintf(_out, "campaign: the road broke: its goal %s was never reached\n", _goal.c_str());
            return 1;
        }
        if (result == 0) {
            const Level& first = _levels.front();
            const int switchAt = first.steps[static_cast<int>(Step::SwitchPressed)];
            const int alarmAt = first.steps[static_cast<int>(Step::Alarm)];
            if (_levels.back().cutscene)
                std::fprintf(_out,
                             "campaign: the road reached %s, the campaign's end, at frame %d (alarm %d frames after "
                             "the switch in %s)\n",
                             _goal.c_str(), _goalReachedAt, alarmAt - switchAt, first.scene.c_str());
            else
                std::fprintf(_out,
                             "campaign: the road reached %s in play at frame %d (alarm %d frames after the switch)\n",
                             _goal.c_str(), _levels.back().played, alarmAt - switchAt);
            if (const Player* player = LocalPlayer()) {
                const Engine::Vector3 p = player->transform()->position();
                const Engine::Vector3 f = player->transform()->forward();
                std::fprintf(_out,
                             "campaign: the player stands in %s at (%.2f, %.2f, %.2f) facing (%.2f, %.2f, %.2f)\n",
                             _goal.c_str(), p.x, p.y, p.z, f.x, f.y, f.z);
            }
        }
        return result;
    }

private:
    CampaignAchievements _achievements;  // what the road earns, reported through the game's managers

    using Level = RoadLevel;
    using Step = RoadLevel::Step;

    // The enemies still in the fight: alive, with their health in force (a turret the boss's death put out has its
    // health switched off) and, for a turret, switched on.
    static std::vector<std::string> Survivors() {
        std::vector<std::string> names;
        for (const Enemy* enemy : Engine::FindObjectsOfType<Enemy>()) {
            const ActorHealth* health = enemy->health();
            if (!health || health->isDead || !health->enabled() || enemy->hasDied()) continue;
            if (const Turret* turret = enemy->GetComponent<Turret>(); turret && !turret->isActivated()) continue;
            names.push_back(enemy->sceneObject()->name());
        }
        return names;
    }

    // Each local player's health, held weapon and inventory as they stand, in the save's own terms.
    static std::vector<SaveGame::PlayerSave> Carried() {
        std::vector<SaveGame::PlayerSave> carried;
        const PlayerManager* players = PlayerManager::instance();
        if (!players) return carried;
        for (const Player* player : players->GetLocalPlayers()) {
            SaveGame::PlayerSave state;
            const ActorHealth* health = player->actorHealth.get();
            state.playerHealth = health ? health->health : 0;
            if (const PlayerInventory* inventory = player->inventory.get()) {
                state.currentWeaponIndex = inventory->GetWeaponIndex(player->currentWeapon.get());
                for (int i = 0; i < static_cast<int>(inventory->selectableWeapons.size()); ++i)
                    state.inventoryDetails.push_back(
                        {inventory->IsWeaponAvailable(i), inventory->GetAmmoCount(inventory->GetWeaponFromIndex(i))});
            }
            carried.push_back(std::move(state));
        }
        return carried;
    }

    // The save the level's end wrote, read from the save store as the title's slots read it: it must be valid for
    // the local players, name the level that loaded next, and carry each player alive with the weapons and
    // ammunition held as the level ended.
    void ReadSaveBack(Level& level, const std::string& next) {
        const auto fail = [&](std::string what) { level.saveFault = std::move(what); };
        const SaveGameManager* saves = SaveGameManager::instance();
        const GameSession* session = GameSession::instance();
        const bool coop = session && session->gameMode == GameSession::GameMode::Coop;
        const int numPlayers = std::max(1, session ? session->numLocalPlayers : 1);
        // The job starts every game on slot 0.
        const std::shared_ptr<SaveGame> save =
            saves ? Framework::SaveSystem::LoadGameData<SaveGame>(saves->GetSaveSlotIndex(coop, 0)) : nullptr;
        level.saveFault.emplace();
        if (!save) return fail("no save was stored");
        if (!SaveGameManager::IsSaveValid(save, numPlayers)) return fail("the stored save is no valid one");
        if (level.nextIsCutscene && next == TitleScene) {
            // The episode's end writes nothing: the slot keeps the finished level, as the start of it saved it.
            if (save->currentLevel != level.scene)
                return fail("the slot names " + save->currentLevel + " at the episode's end, not " + level.scene);
            std::fprintf(_out, "campaign: frame %d: %s's slot read back at the episode's end: %s, valid\n", _frame,
                         level.scene.c_str(), save->currentLevel.c_str());
            return;
        }
        const LevelMetadata* metadata = LevelMetadata::instance();
        int episode = -1, index = -1;
        const auto entry = metadata ? metadata->GetLevelIndex(level.scene, episode, index) : nullptr;
        const auto following = metadata ? metadata->GetNextLevel(entry) : nullptr;
        if (!following || save->currentLevel != following->sceneName || save->currentLevel != next)
            return fail("the save names " + save->currentLevel + ", the level after it is " +
                        (following ? following->sceneName : std::string("none")) + " and " + next + " loaded");
        std::string carried;
        for (int i = 0; i < numPlayers && i < static_cast<int>(level.carried.size()); ++i) {
            const SaveGame::PlayerSave& held = level.carried[static_cast<std::size_t>(i)];
            const SaveGame::PlayerSave& saved = *save->players[static_cast<std::size_t>(i)];
            const std::string who = "player " + std::to_string(i + 1);
            if (!(saved.playerHealth >= 1)) return fail(who + " is saved with health below 1");
            if (held.playerHealth >= 1 && saved.playerHealth != held.playerHealth)
                return fail(who + " is saved with health " + std::to_string(saved.playerHealth) + ", not the " +
                            std::to_string(held.playerHealth) + " held");
            if (saved.currentWeaponIndex != held.currentWeaponIndex)
                return fail(who + " is saved holding weapon " + std::to_string(saved.currentWeaponIndex) +
                            ", not the " + std::to_string(held.currentWeaponIndex) + " held");
            for (std::size_t w = 0; w < held.inventoryDetails.size(); ++w) {
                const SaveGame::InventorySave& had = held.inventoryDetails[w];
                const SaveGame::InventorySave kept =
                    w < saved.inventoryDetails.size() ? saved.inventoryDetails[w] : SaveGame::InventorySave{};
                if (kept.available != had.available || (had.available && kept.ammoCount != had.ammoCount))
                    return fail(who + "'s weapon " + std::to_string(w) + " is saved " +
                                (kept.available ? "held" : "not held") + " with " + std::to_string(kept.ammoCount) +
                                " rounds, it was " + (had.available ? "held" : "not held") + " with " +
                                std::to_string(had.ammoCount));
                if (had.available) carried += " " + std::to_string(w) + ":" + std::to_string(had.ammoCount);
            }
            carried += " (health " + std::to_string(static_cast<int>(saved.playerHealth)) + ", holding " +
                       std::to_string(saved.currentWeaponIndex) + ")";
        }
        std::fprintf(_out, "campaign: frame %d: %s's save read back: %s next, weapons and rounds%s\n", _frame,
                     level.scene.c_str(), save->currentLevel.c_str(), carried.c_str());
    }

    Level* Current() { return _levels.empty() || _levels.back().scene != _scene ? nullptr : &_levels.back(); }

    // A campaign level enters the road as it loads; a reload of the same level plays on in its entry.
    void Enter(const std::string& scene) {
        const LevelMetadata* metadata = LevelMetadata::instance();
        int episode = -1, index = -1;
        const auto entry = metadata ? metadata->GetLevelIndex(scene, episode, index) : nullptr;
        if (!entry) return;
        if (!_levels.empty() && _levels.back().scene == scene) return;
        if (!_levels.empty() && _levels.back().steps[static_cast<int>(Step::LevelEnded)] >= 0)
            ReadSaveBack(_levels.back(), scene);
        _levels.push_back({});
        _levels.back().scene = scene;
        _levels.back().loaded = _frame;
        _levels.back().musicCue = "Music_" + entry->musicName + "_Start";
        _levels.back().cutscene = entry->isCutscene;
        const auto next = metadata->GetNextLevel(entry);
        _levels.back().nextIsCutscene = next && next->isCutscene;
        if (_levels.size() == 1)
            for (const auto& [where, name] : MusicBeforeTheRoad())
                if (where == scene) _levels.back().music.push_back(name);
        if (_levels.size() > 1)
            std::fprintf(_out, "campaign: frame %d: the next level loads: %s\n", _frame, scene.c_str());
    }

    // What the level holds, read from its objects as it first comes into play.
    void ReadContent(Level& level) {
        level.played = _frame;
        level.hasSwitch = Engine::FindObjectOfType<EndSwitch>() != nullptr;
        for (const Door* door : Engine::FindObjectsOfType<Door>())
            if (door->isLocked) level.hasLockedDoor = true;
        level.hasExit = Engine::FindObjectOfType<LevelExit>() != nullptr;
        level.hasBoss = Engine::FindObjectOfType<ServerBoss>() != nullptr;
        for (const Enemy* enemy : Engine::FindObjectsOfType<Enemy>())
            if (IsAlive(*enemy)) ++level.enemies;
        level.spawners = static_cast<int>(Engine::FindObjectsOfType<EnemySpawner>().size());
        for (const Pickup* pickup : Engine::FindObjectsOfType<Pickup>())
            if (pickup->canPickup()) ++level.pickups;
        if (const LevelManager* manager = LevelManager::instance()) level.secrets = manager->secretsInLevel;
        level.doorsAtStart = Doors();
        std::fprintf(_out,
                     "campaign: frame %d: %s is played with the player in it: %d enemies, %d spawners, %d pickups, "
                     "%d secrets%s%s%s%s\n",
                     _frame, level.scene.c_str(), level.enemies, level.spawners, level.pickups, level.secrets,
                     level.hasBoss ? ", a boss" : "", level.hasSwitch ? ", an end switch" : "",
                     level.hasLockedDoor ? ", a locked door" : "", level.hasExit ? ", an exit" : "");
    }

    // Each door but the entrance (which a restart opens at once): whether it is open, and whether the grid node
    // in its doorway is closed.
    static std::map<std::string, std::pair<bool, bool>> Doors() {
        std::map<std::string, std::pair<bool, bool>> doors;
        const Door* entrance = LevelManager::GetDoorWithTag("Entrance");
        const AINodeMap* map = AINodeMap::instance();
        for (const Door* door : Engine::FindObjectsOfType<Door>()) {
            if (door == entrance) continue;
            const auto node = map ? map->GetClosestNode(door->transform()->position()) : nullptr;
            doors[door->sceneObject()->name()] = {door->isOpen(), node && node->closed};
        }
        return doors;
    }

    // After a restart: the level as it first came into play, its doors shut again with their grid nodes closed,
    // its placed enemies alive and its pickups offered, the switch and the alarm off.
    void CheckPutBack(Level& level) {
        ++level.restarts;
        std::string fault;
        const auto add = [&fault](const std::string& what) { fault += (fault.empty() ? "" : "; ") + what; };
        const auto doors = Doors();
        for (const auto& [name, was] : level.doorsAtStart) {
            const auto now = doors.find(name);
            if (now == doors.end()) {
                add("door " + name + " is gone");
                continue;
            }
            if (now->second.first != was.first) add("door " + name + (now->second.first ? " stands open" : " is shut"));
            if (now->second.second != was.second)
                add("door " + name + "'s grid node is " + (now->second.second ? "closed" : "open"));
        }
        int enemies = 0, pickups = 0;
        for (const Enemy* enemy : Engine::FindObjectsOfType<Enemy>())
            if (IsAlive(*enemy)) ++enemies;
        for (const Pickup* pickup : Engine::FindObjectsOfType<Pickup>())
            if (pickup->canPickup()) ++pickups;
        if (enemies != level.enemies)
            add(std::to_string(enemies) + " enemies alive, " + std::to_string(level.enemies) + " at the start");
        if (pickups != level.pickups)
            add(std::to_string(pickups) + " pickups offered, " + std::to_string(level.pickups) + " at the start");
        if (const EndSwitch* endSwitch = Engine::FindObjectOfType<EndSwitch>(); endSwitch && endSwitch->isPressed())
            add("the end switch stays pressed");
        if (EnemyWorld::isAlarmTriggered()) add("the alarm stays on");
        std::fprintf(_out, "campaign: frame %d: %s restarted: %d enemies, %d pickups, %d doors as at the start%s%s\n",
                     _frame, level.scene.c_str(), enemies, pickups, static_cast<int>(doors.size()),
                     fault.empty() ? "" : "; not put back: ", fault.c_str());
        if (!fault.empty() && level.putBackFault.empty()) level.putBackFault = fault;
        // The level's record starts again with it, as its score does.
        level.steps.fill(-1);
        level.kills = level.hits = level.pickupsTaken = level.downs = level.revives = level.secretsSeen = 0;
        level.pickupsGone.clear();
        _wallsBroken.clear();
        _secretsFound.clear();
    }

    // Each local player downed and revived by the game's own revive, printed and counted for the level.
    void WatchDowned(Level* level) {
        const PlayerManager* players = PlayerManager::instance();
        if (!players) return;
        const std::vector<Player*> locals = players->GetLocalPlayers();
        for (std::size_t i = 0; i < locals.size(); ++i) {
            const ActorHealth* health = locals[i]->actorHealth.get();
            const bool downed = health && health->isDowned && !health->isDead;
            bool& was = _downed[static_cast<int>(i)];
            if (downed == was) continue;
            was = downed;
            const bool alive = health && !health->isDead;
            if (downed)
                std::fprintf(_out, "campaign: frame %d: player %d is downed\n", _frame, static_cast<int>(i) + 1);
            else if (alive)
                std::fprintf(_out, "campaign: frame %d: player %d is revived, health %.0f\n", _frame,
                             static_cast<int>(i) + 1, static_cast<double>(health->health));
            else
                std::fprintf(_out, "campaign: frame %d: player %d died while downed\n", _frame,
                             static_cast<int>(i) + 1);
            if (!level) continue;
            if (downed)
                ++level->downs;
            else if (alive)
                ++level->revives;
        }
    }

    void Reach(Level& level, Step step) {
        int& at = level.steps[static_cast<int>(step)];
        if (at >= 0) return;
        at = _frame;
        std::fprintf(_out, "campaign: frame %d: %s: %s\n", _frame, level.scene.c_str(), Level::StepName(step));
    }

    // The end-of-level screens take the script's pad through their menus; this prints what shows and what the
    // script pressed.
    void PressForScreens() {
        bool pressed = false;
        for (const Engine::GamepadDeviceId id : Engine::GamepadDevices::devices()) {
            const Engine::GamepadDevice* device = Engine::GamepadDevices::Find(id);
            const bool down = device && device->IsPressed(Engine::GamepadDeviceButton::Action1);
            bool& was = _cross[id.value];
            if (down && !was) pressed = true;
            was = down;
        }
        const MenuManagerFactory* factory = MenuManagerFactory::instance();
        const MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
        EndOfLevelController* screen = manager ? manager->endOfLevelController.get() : nullptr;
        if (!screen) return;
        const bool offered = _showingContinue;  // a press takes the button away in the frame it is made
        if (screen->isShowingEndOfLevelScreen() != _showingResults) {
            _showingResults = screen->isShowingEndOfLevelScreen();
            if (_showingResults) std::fprintf(_out, "campaign: frame %d: the end-of-level screen shows\n", _frame);
        }
        if (screen->isShowingContinueButton() != _showingContinue) {
            _showingContinue = screen->isShowingContinueButton();
            if (_showingContinue) std::fprintf(_out, "campaign: frame %d: the continue button shows\n", _frame);
        }
        if (pressed && offered) std::fprintf(_out, "campaign: frame %d: the script presses continue\n", _frame);
    }

    // At the level's end: the kills, items and secrets the score controller counted for the player, which must
    // match what the level saw (the player is the level's only killer).
    void CountScores(Level& level) {
        if (level.scoredKills) return;
        // Every local player's score: in split screen each kill counts for its killer and each item for its finder,
        // so the level's kills and items are the sums of theirs (a co-op weapon pickup both partners take is two).
        const ScoreController* scores = ScoreController::instance();
        const PlayerManager* players = PlayerManager::instance();
        int kills = 0, items = 0, combo = 0;
        const LevelManager* manager = LevelManager::instance();
        const int inLevel = manager ? manager->itemsInLevel : 0;
        std::string found;  // each player's finds of the level's items, as its end-of-level screen shows them
        if (scores && players)
            for (const Player* player : players->GetLocalPlayers())
                if (const auto score = player->playerInfo ? scores->GetScore(player->playerInfo) : nullptr) {
                    kills += score->enemiesKilled;
                    items += score->itemsFound;
                    combo = std::max(combo, score->maxCombo);
                    found += (found.empty() ? "" : ", ") + std::to_string(score->itemsFound) + " of " +
                             std::to_string(inLevel);
                }
        level.scoredKills = kills;
        level.itemsFound = items;
        level.secretsFound = scores ? scores->secretsFound : 0;
        std::fprintf(_out, "campaign: frame %d: the player's score: %d kills, best combo %d, items found %s\n", _frame,
                     kills, combo, found.empty() ? ("0 of " + std::to_string(inLevel)).c_str() : found.c_str());
    }

    // A pickup that stops offering itself has been taken, and so has one that offered itself at the last frame and
    // is gone now (a one-off pickup, such as a weapon lying in the level, removes itself as it is taken); each
    // change of the player's held weapon is printed.
    void WatchPickups() {
        std::set<int> present;
        for (const Pickup* pickup : Engine::FindObjectsOfType<Pickup>()) {
            present.insert(pickup->GetInstanceID());
            auto [at, added] = _pickups.try_emplace(pickup->GetInstanceID(),
                                                    SeenPickup{pickup->sceneObject()->name(), pickup->canPickup()});
            if (added || at->second.offered == pickup->canPickup()) continue;
            at->second.offered = pickup->canPickup();
            if (at->second.offered) continue;
            Taken(pickup->GetInstanceID());
            std::fprintf(_out, "campaign: frame %d: pickup %s taken\n", _frame, pickup->sceneObject()->name().c_str());
        }
        for (auto at = _pickups.begin(); at != _pickups.end();) {
            if (present.count(at->first)) {
                ++at;
                continue;
            }
            if (at->second.offered) {
                Taken(at->first);
                std::fprintf(_out, "campaign: frame %d: pickup %s taken\n", _frame, at->second.name.c_str());
            }
            at = _pickups.erase(at);
        }
        WatchKeptWeaponPickups();
        const Player* player = LocalPlayer();
        Weapon* held = player ? player->currentWeapon.get() : nullptr;
        const std::string name = held ? held->sceneObject()->name() : std::string();
        if (player && name != _held) {
            _held = name;
            std::fprintf(_out, "campaign: frame %d: the player holds %s\n", _frame,
                         name.empty() ? "nothing" : name.c_str());
        }
        if (held && _counted.get() != held) {
            // Each shot of the held weapon is printed, after what the weapon's holder does with it.
            Release();
            _counted = held;
            _holderCall = held->onWeaponFire;
            held->onWeaponFire = [this, holder = _holderCall] {
                if (holder) holder();
                std::fprintf(_out, "campaign: frame %d: shot %d\n", _frame + 1, ++_shots);
            };
        }
    }

    void Taken(int pickup) {
        if (Level* level = Current()) {
            ++level->pickupsTaken;
            level->pickupsGone.insert(pickup);
        }
    }

    // In co-op a weapon pickup stays offered until both partners hold its weapon, so the first partner's take shows
    // only in that player's inventory: a local player who gains a weapon while standing at an offered pickup of it
    // has taken that pickup. The weapons each player held when first seen are not takes.
    void WatchKeptWeaponPickups() {
        const PlayerManager* players = PlayerManager::instance();
        if (!players) return;
        for (const Player* player : players->GetLocalPlayers()) {
            const PlayerInventory* inventory = player ? player->inventory.get() : nullptr;
            if (!inventory) continue;
            std::vector<bool> now;
            for (int i = 0; i < static_cast<int>(inventory->selectableWeapons.size()); ++i)
                now.push_back(inventory->IsWeaponAvailable(i));
            auto [at, added] = _weaponsHeld.try_emplace(player->GetInstanceID(), now);
            if (added) continue;
            for (int i = 0; i < static_cast<int>(now.size()); ++i) {
                if (!now[i] || (i < static_cast<int>(at->second.size()) && at->second[i])) continue;
                const Engine::Vector3 where = player->transform()->position();
                for (const Pickup* pickup : Engine::FindObjectsOfType<Pickup>()) {
                    const Weapon* weapon = pickup->_rewardedWeapon.get();
                    if (pickup->_rewardType != Pickup::RewardType::Weapon || !pickup->canPickup() || !weapon ||
                        weapon->weaponIndex() != i ||
                        Engine::Distance(pickup->transform()->position(), where) > KeptPickupReach)
                        continue;
                    Taken(pickup->GetInstanceID());
                    std::fprintf(_out, "campaign: frame %d: pickup %s taken, kept for the partner\n", _frame,
                                 pickup->sceneObject()->name().c_str());
                    break;
                }
            }
            at->second = std::move(now);
        }
    }
    static constexpr float KeptPickupReach = 2.5f;  // metres from a pickup to the player who walked into it

    // The level boss's phases and each hit that counts against its stage, printed.
    void WatchBoss() {
        const ServerBoss* boss = FixedObjects().boss.get();
        if (!boss) return;
        static constexpr const char* Names[] = {"Inactive", "WakingUp", "Active", "Spawning", "Dying", "Dead"};
        const int state = static_cast<int>(boss->state());
        if (state != _bossState && state >= 0 && state < 6)
            std::fprintf(_out, "campaign: frame %d: the boss is %s\n", _frame, Names[state]);
        _bossState = state;
        const std::pair<int, float> health{boss->currentDamageState(), boss->currentHealth()};
        if (health != _bossHealth && health.first == _bossHealth.first && health.second < _bossHealth.second)
            std::fprintf(_out, "campaign: frame %d: hit the boss: stage %d health %.0f to %.0f\n", _frame,
                         health.first + 1, static_cast<double>(_bossHealth.second), static_cast<double>(health.second));
        else if (health.first != _bossHealth.first && _bossHealth.first >= 0)
            std::fprintf(_out, "campaign: frame %d: the boss's stage %d is gone\n", _frame, _bossHealth.first + 1);
        _bossHealth = health;
    }

    // Each breakable wall broken down and each secret area behind one found, printed; the finds are counted for
    // the level.
    void WatchSecrets() {
        for (const auto& wall : FixedObjects().walls) {
            const int id = wall->GetInstanceID();
            if (wall->opened() && _wallsBroken.insert(id).second)
                std::fprintf(_out, "campaign: frame %d: wall %s broken\n", _frame, wall->sceneObject()->name().c_str());
            if (!wall->doorFoundByAPlayer() || !_secretsFound.insert(id).second) continue;
            Level* level = Current();
            const int found = level ? ++level->secretsSeen : 0;
            std::fprintf(_out, "campaign: frame %d: secret %d found behind %s\n", _frame, found,
                         wall->sceneObject()->name().c_str());
        }
    }

    // Gives the counted weapon back its holder's own fire call, so nothing calls this watch once it is gone.
    void Release() {
        if (Weapon* weapon = _counted.get()) weapon->onWeaponFire = _holderCall;
        _counted = nullptr;
        _holderCall = nullptr;
    }

    // A lightning strobe that takes a player strikes it: each new hold of a player is one strike.
    void WatchLightning() {
        std::map<int, std::set<int>> held;
        for (const Lightning* lightning : Engine::FindObjectsOfType<Lightning>()) {
            std::set<int>& now = held[lightning->GetInstanceID()];
            for (const auto& actor : lightning->attacking) {
                const Player* player = actor ? actor->GetComponent<Player>() : nullptr;
                if (!player || !now.insert(player->GetInstanceID()).second) continue;
                const auto before = _lightningHolds.find(lightning->GetInstanceID());
                if (before != _lightningHolds.end() && before->second.count(player->GetInstanceID())) continue;
                const ActorHealth* health = player->actorHealth.get();
                std::fprintf(_out, "campaign: frame %d: lightning strikes %s: health %.0f\n", _frame,
                             player->sceneObject()->name().c_str(), health ? static_cast<double>(health->health) : 0.0);
            }
        }
        _lightningHolds = std::move(held);
    }

    // Each enemy of the level counts once as it dies (the frame after, it leaves the level).
    void CountKills() {
        _alive = 0;
        _hitNow.clear();
        for (const Enemy* enemy : Engine::FindObjectsOfType<Enemy>()) {
            const ActorHealth* health = enemy->health();
            if (health) {
                auto [at, added] = _healths.try_emplace(enemy->GetInstanceID(), health->health);
                if (!added && health->health < at->second) {
                    if (Level* level = Current()) ++level->hits;
                    _hitNow.emplace_back(enemy);
                    std::fprintf(_out, "campaign: frame %d: hit %s: health %.0f to %.0f\n", _frame,
                                 enemy->sceneObject()->name().c_str(), static_cast<double>(at->second),
                                 static_cast<double>(health->health));
                }
                at->second = health->health;
            }
            // The boss's dying sweep kills without the health: the enemy's own death counts as well.
            if (!enemy->hasDied() && (!health || !health->isDead)) {
                ++_alive;
                // One that has come back (on Nightmare the dead do) counts again at its next death.
                _killed.erase(enemy->GetInstanceID());
                continue;
            }
            if (!_killed.insert(enemy->GetInstanceID()).second) continue;
            Level* level = Current();
            const int kills = level ? ++level->kills : 0;
            std::fprintf(_out, "campaign: frame %d: kill %d: %s\n", _frame, kills,
                         enemy->sceneObject()->name().c_str());
        }
    }

    // Each splat a hit on an enemy leaves on the level, printed as a player finds it: a new mark of one of the
    // enemy's own splat templates, placed in the frame of the hit, with the surface it lies on and its distance from
    // the enemy's body. The nearest enemy hit in that frame is the one it came from.
    void WatchSplats() {
        const DecalManager* manager = DecalManager::instance();
        std::set<int> now;
        if (manager)
            for (const auto& placed : manager->decals()) {
                const Engine::SceneObject* decal = placed.get();
                if (!decal) continue;
                now.insert(decal->GetInstanceID());
                if (_decalsSeen.count(decal->GetInstanceID())) continue;
                const Enemy* from = nullptr;
                const Engine::SceneObject* splat = nullptr;
                float behind = 0;
                for (const Enemy* enemy : _hitNow) {
                    const ActorEffects* effects = enemy->GetComponent<ActorEffects>();
                    if (!effects) continue;
                    const auto made = std::ranges::find_if(effects->_hitSplatDecals, [&](const auto& template_) {
                        return template_.get() && decal->name().rfind(template_->name(), 0) == 0;
                    });
                    if (made == effects->_hitSplatDecals.end()) continue;
                    const Engine::Collider* body = enemy->GetComponent<Engine::Collider>();
                    const Engine::Vector3 centre = body ? body->bounds().center : enemy->transform()->position();
                    const float apart = Engine::Distance(centre, decal->transform()->position());
                    if (from && apart >= behind) continue;
                    from = enemy;
                    splat = made->get();
                    behind = apart;
                }
                if (!from) continue;
                // The surface under the mark: a decal faces out of the surface it lies on.
                const Engine::Vector3 normal = decal->transform()->forward();
                Engine::RaycastHit under;
                const bool found = Engine::Physics::Raycast(decal->transform()->position() + normal * 0.05f, -normal,
                                                            under, 0.1f,
                                                            static_cast<std::uint32_t>(manager->_decalSurfaceMask));
                const Engine::SceneObject* surface = found ? under.sceneObject() : nullptr;
                const char* kind = normal.y > 0.7f ? "floor" : normal.y < -0.7f ? "ceiling" : "wall";
                std::fprintf(_out, "campaign: frame %d: the hit on %s leaves %s on the %s %s, %.1f m from its body\n",
                             _frame, from->sceneObject()->name().c_str(), splat->name().c_str(), kind,
                             surface ? surface->name().c_str() : "nothing", static_cast<double>(behind));
            }
        _decalsSeen = std::move(now);
    }

    std::string _goal;
    std::FILE* _out;
    std::set<int> _killed;                         // the enemies counted, by instance id
    std::map<int, std::set<int>> _lightningHolds;  // the players each lightning held last frame, by instance id
    int _alive = 0;
    std::vector<Level> _levels;           // the campaign levels the road entered, in order
    int _deathsTaken = ScriptedDeaths();  // the script's deaths this watch has seen
    bool _restartPending = false;
    bool _renderLogShown = false;
    std::map<int, bool> _downed;  // whether each local player was downed at the last frame  // the player died as the
                                  // script asked; the level's restart is awaited
    MusicManager::EventSink _musicSink;
    int _frame = 0;
    int _goalReachedAt = -1;  // the frame goalPlayed() first held
    std::string _scene;
    std::string _state;
    std::map<std::string, bool> _doors;
    struct SeenPickup {
        std::string name;
        bool offered = false;  // whether it offered itself at the last frame
    };
    std::map<int, SeenPickup> _pickups;             // the scene's pickups, by instance id
    std::map<int, std::vector<bool>> _weaponsHeld;  // each local player's weapons at the last frame, by instance id
    int _bossState = -1;
    std::pair<int, float> _bossHealth{-1, 0};  // the boss's stage and the health left in it at the last frame
    std::set<int> _wallsBroken;                // the breakable walls seen broken, and those whose secret was seen found
    std::set<int> _secretsFound;
    std::string _held;                  // the name of the weapon the player held at the last frame
    Engine::Ref<Weapon> _counted;       // the weapon whose shots are being counted
    std::function<void()> _holderCall;  // the counted weapon's own fire call
    std::map<int, float> _healths;      // each enemy's health at the last frame, by instance id
    std::vector<const Enemy*> _hitNow;  // the enemies whose health fell in this frame, read in the same frame
    std::set<int> _decalsSeen;          // the decals placed at the last frame, by instance id
    int _shots = 0;
    std::map<int, bool> _cross;  // Cross held on each pad at the last frame
    bool _showingResults = false;
    bool _showingContinue = false;
};

RoadWatch::RoadWatch(std::string goal, std::FILE* out) : _watch(std::make_unique<Watch>(std::move(goal), out)) {}

RoadWatch::~RoadWatch() = default;

bool RoadWatch::Observe(int frame) {
    return _watch->Observe(frame);
}

bool RoadWatch::goalPlayed() const {
    return _watch->goalPlayed();
}

int RoadWatch::Judge() const {
    return _watch->Judge();
}
