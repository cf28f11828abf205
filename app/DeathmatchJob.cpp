// The bot deathmatch job: the match's set-up through the title's starter, the scripted player's pad, a witness of
// every death, and the check of the score table against the kills seen.
#include "app/DeathmatchJob.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/DeathmatchJobOnlineRoad.h"
#include "app/HudLog.h"
#include "app/MenuLogger.h"
#include "app/RunResults.h"
#include "app/RunSeed.h"
#include "app/ScoreLog.h"
#include "app/StopSignal.h"
#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/GamepadDevices.h"
#include "engine/network/RoomService.h"
#include "framework/SaveGameManager.h"
#include "game/GameController.h"
#include "game/GameModeMetadata.h"
#include "game/GameSession.h"
#include "game/GameStarter.h"
#include "game/LevelMetadata.h"
#include "game/NameSanitizer.h"
#include "game/PlayerScore.h"
#include "game/ScoreController.h"
#include "input/Gamepad.h"
#include "input/IGamepadBackend.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/TitleMenu.h"
#include "multiplayer/EngineMultiplayerBackend.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/PlayerBot.h"
#include "player/Actor.h"
#include "player/DeathInfo.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerInventory.h"
#include "player/PlayerManager.h"
#include "player/Weapon.h"

namespace {

constexpr const char* BootScene = "Boot";
constexpr const char* TitleScene = "MainMenu";
constexpr int FramesPerSecond = 60;
constexpr int SetUpFrames = 4800;  // boot, the menus (two frames a step of the frag limit) and the load to play

// What the witnesses have seen of one player.
struct PlayerTally {
    int kills = 0;     // other players killed
    int suicides = 0;  // deaths by its own hand
    int deaths = 0;    // deaths at any player's hand
    int deathsByLeavers = 0;  // deaths whose killer this peer did not know
};

// What the witnesses have seen of the match.
struct Tally {
    int kills = 0;
    int suicides = 0;
    bool wasPlaying = false;        // at the end of the last frame
    bool endingDeathTaken = false;  // the death that ended the match
    float playStart = 0;            // the game time at which play began
    std::map<const PlayerInfo*, PlayerTally> players;  // by the participant's record
    bool connectionLost = false;  // the backend reported its room service lost
};
Tally& Seen() {
    static Tally tally;
    return tally;
}

// The backend's report of its end: a lost connection, as opposed to one ended on purpose.
void OnBackendDisconnected(Multiplayer::Error error) {
    if (error == Multiplayer::Error::ConnectionLost) Seen().connectionLost = true;
}

bool IsPlaying() {
    const GameController* controller = GameController::instance();
    return controller && controller->state() == GameController::State::Playing;
}

// The weapon a death's index names in the killer's inventory, as the score's kill feed finds it; empty when the
// index names none.
std::string WeaponName(const Player& killer, int weaponIndex) {
    const PlayerInventory* weapons = killer.inventory.get();
    if (!weapons || weaponIndex < 0 || static_cast<std::size_t>(weaponIndex) >= weapons->selectableWeapons.size())
        return {};
    const Weapon* weapon = weapons->selectableWeapons[static_cast<std::size_t>(weaponIndex)].get();
    return weapon ? weapon->sceneObject()->name() : std::string();
}

// Sits on each player (this device's and the peers' copies) and counts its deaths at a player's hand as the
// score table should: while the match is played, and the one death that ended it; prints each as a kill line.
class DeathWitness : public Engine::Behaviour {
public:
    void OnDeath(DeathInfo info) {
        const Actor* killerActor = info.killer.get();
        const Player* killer = killerActor ? killerActor->GetComponent<Player>() : nullptr;
        const Player* victim = GetComponent<Player>();
        if (!victim || !victim->playerInfo) return;
        Tally& tally = Seen();
        if (!killer || !killer->playerInfo) {
            // No killer this peer knows: most often a player who left the match while its shot was on its way.
            // This peer scores nothing for it; the host's table, which knew the killer, may count the death.
            if (!IsPlaying()) return;
            ++tally.players[victim->playerInfo.get()].deathsByLeavers;
            std::printf("deathmatch: %.2f s: %s died, its killer unknown to this peer\n",
                        static_cast<double>(Engine::Time::time() - tally.playStart),
                        victim->playerInfo->name().c_str());
            return;
        }
        if (!IsPlaying()) {
            if (!tally.wasPlaying || tally.endingDeathTaken) return;
            tally.endingDeathTaken = true;
        }
        const bool suicide = killer->sceneObject() == sceneObject();
        if (suicide) ++tally.suicides;
        else ++tally.kills;
        PlayerTally& killerTally = tally.players[killer->playerInfo.get()];
        if (suicide) ++killerTally.suicides;
        else ++killerTally.kills;
        ++tally.players[victim->playerInfo.get()].deaths;

        const std::string weapon = WeaponName(*killer, info.weaponIndex);
        std::printf("deathmatch: %.2f s: %s killed %s%s%s\n",
                    static_cast<double>(Engine::Time::time() - tally.playStart), killer->playerInfo->name().c_str(),
                    suicide ? "themself" : victim->playerInfo->name().c_str(), weapon.empty() ? "" : " with ",
                    weapon.c_str());
    }

    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<DeathWitness, Engine::Behaviour>("DeathWitness")
                                     .Message("OnDeath", &DeathWitness::OnDeath);
        return info;
    }
};

// The scripted player's pad: walks forward weaving, turns slowly to the right and taps the trigger.
class ScriptedPad : public IGamepadBackend {
public:
    Gamepad::GamepadType GetGamepadType(int) override { return Gamepad::GamepadType::Unknown; }
    std::string GetGamepadName(int) override { return "Scripted"; }
    bool IsGamepadAvailable(int playerNumber) override { return playerNumber == 0; }
    Engine::Vector2 GetAnalogStick(Gamepad::AnalogStick stick, int) override {
        const float t = Engine::Time::timeSinceLevelLoad();
        if (stick == Gamepad::AnalogStick::LeftAnalog) return {0.5f * std::sin(0.7f * t), -1};
        return {0.35f, 0};
    }
    bool GetButton(Gamepad::Button button, int) override {
        return button == Gamepad::Button::RightTrigger && Engine::Time::frameCount() % 20 < 10;
    }
    bool GetButtonUp(Gamepad::Button, int) override { return false; }
    bool GetButtonDown(Gamepad::Button, int) override { return false; }
};

GameStarter* TitleStarter() {
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
    return manager ? manager->gameStarter.get() : nullptr;
}

std::string ActiveScene() { return Engine::SceneManager::GetActiveScene().name(); }

// Every player, this device's and the peers' copies, gets its witness; in an auto-bots match the local players
// think with their brains too.
void WatchPlayers(bool autoBots) {
    const PlayerManager* players = PlayerManager::instance();
    if (!players) return;
    for (Engine::SceneObject* object : players->GetPlayerObjects())
        if (object->GetComponent<Player>() && !object->GetComponent<DeathWitness>())
            object->AddComponent<DeathWitness>();
    for (Player* player : players->GetLocalPlayers()) {
        Engine::SceneObject* object = player->sceneObject();
        if (autoBots && player->playerInfo && player->playerInfo->isLocal) {
            PlayerBot* brain = object->GetComponent<PlayerBot>();
            if (!brain) brain = object->AddComponent<PlayerBot>();
            if (!brain->enabled()) brain->enabled(true);
        }
    }
}

// The offline match's way in, by pad as a player would: Multiplayer on the main menu, Bot match on the hub, the
// mode, then on the map menu the players (the bots and this player), the map and the frag limit, and Start. One
// press a frame at most, each let go the next frame, and nothing while a menu change runs.
class MenuRoad {
public:
    using Button = Engine::GamepadDeviceButton;

    MenuRoad(const DeathmatchJob::Settings& settings, int mapIndex)
        : _players(settings.numBots + 1), _map(mapIndex), _fragLimit(settings.fragLimit),
          _mode(settings.mode == GameSessionTypes::MultiplayerMode::Instakill ? "Instakill"
                : settings.mode == GameSessionTypes::MultiplayerMode::Mutant  ? "Mutant"
                                                                               : "Deathmatch") {}

    // One frame's input; true from the frame Start is pressed.
    bool Frame() {
        if (!_attached) {
            _pad = Engine::GamepadDevices::QueueAttach("Wireless Controller");
            _attached = true;
            return false;
        }
        if (_held) {
            Engine::GamepadDevices::QueueButton(_pad, _heldButton, false);
            _held = false;
            return _started;
        }
        if (_started) return true;
        const MenuManagerFactory* factory = MenuManagerFactory::instance();
        const MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
        const Menu* menu = manager && !manager->isChanging() ? manager->currentMenu() : nullptr;
        if (!menu) return false;
        const std::string name = menu->sceneObject()->name();
        const std::vector<MenuElement*> items = menu->SortedMenuElements();
        const auto item = [&items](const std::string& wanted) -> MenuElement* {
            for (MenuElement* element : items)
                if (element->sceneObject()->name() == wanted) return element;
            return nullptr;
        };
        std::string target;
        int wantedValue = 0;
        if (name == "MainMenu" || name == "PauseMenu") target = "Multiplayer";
        else if (name == "MultiplayerMenu") target = "Botmatch";
        else if (name == "BotmatchModeMenu") target = _mode;
        else if (name == "BotmatchMapMenu") {
            target = "Start";
            for (auto [itemName, value] : {std::pair{"Players", _players}, std::pair{"Map", _map},
                                          std::pair{"FragLimit", _fragLimit}})
                if (const MenuElement* ranged = item(itemName); ranged && ranged->intValue() != value) {
                    target = itemName;
                    wantedValue = value;
                    break;
                }
        } else {
            return false;  // a screen the road does not cross (a dialog, say): wait for it to go
        }
        MenuElement* goal = item(target);
        const MenuElement* selected = menu->selectedItem();
        if (!goal) {
            _lost = "the menu " + name + " has no item " + target;
            return false;
        }
        if (selected != goal) {
            const auto at = [&items](const MenuElement* e) {
                return std::find(items.begin(), items.end(), e) - items.begin();
            };
            Press(!selected || at(goal) > at(selected) ? Button::DPadDown : Button::DPadUp);
        } else if (target != "Start" && goal->type() == MenuElementType::Ranged) {
            const bool up = goal->intValue() < wantedValue;
            if (up ? goal->intValue() >= goal->maxValue() : goal->intValue() <= goal->minValue()) {
                _lost = "the item " + target + " of " + name + " cannot show " + std::to_string(wantedValue);
                return false;
            }
            Press(up ? Button::DPadRight : Button::DPadLeft);
        } else {
            Press(Button::Action1);
            if (target == "Start") _started = true;
        }
        return false;
    }

    // Lets the pad go once the match is in: play reads the scripted pad or the bot brain.
    void Leave() {
        if (_attached) Engine::GamepadDevices::QueueDetach(_pad);
        _attached = false;
    }
    const std::string& lost() const { return _lost; }

private:
    void Press(Button button) {
        Engine::GamepadDevices::QueueButton(_pad, button, true);
        _held = true;
        _heldButton = button;
    }

    int _players;
    int _map;
    int _fragLimit;
    std::string _mode;
    Engine::GamepadDeviceId _pad{};
    bool _attached = false;
    bool _held = false;
    Button _heldButton = Button::Action1;
    bool _started = false;
    std::string _lost;
};

// A networked match's frames: at most NetworkedFramesPerWallSecond, so the peers' simulated clocks stay close.
class Pacer {
public:
    void Frame() {
        if (!_on) return;
        ++_frames;
        const auto due = _start + std::chrono::microseconds(1000000LL * _frames /
                                                             DeathmatchJob::NetworkedFramesPerWallSecond);
        std::this_thread::sleep_until(due);
    }
    void Start(bool on) {
        _on = on;
        _frames = 0;
        _start = std::chrono::steady_clock::now();
    }
    bool PastWall(int seconds) const {
        return _on && std::chrono::steady_clock::now() - _start > std::chrono::seconds(seconds);
    }

private:
    bool _on = false;
    long long _frames = 0;
    std::chrono::steady_clock::time_point _start;
};
Pacer& Pace() {
    static Pacer pacer;
    return pacer;
}

void RunFrame() {
    Engine::EngineLoop::RunFrame();
    HudLog::Frame(stdout);
    Pace().Frame();
}

// The name given on the command line, as the customise menu passes a new name on: the save, the local participant
// and the room service's nickname (the backend read the stored name as the title came up).
void UsePlayerName(const std::string& name) {
    if (SaveGameManager* saves = SaveGameManager::instance()) saves->PlayerName(name);
    const std::string shown = NameSanitizer::Sanitize(name);
    if (const auto self = Multiplayer::player()) self->name = shown;
    Engine::RoomService::client().SetNickname(shown);
}

// The map's place among the level data's maps, which the map menu's choice counts; -1 when it is not one.
int MapIndex(const LevelMetadata& metadata, const std::string& map) {
    for (std::size_t i = 0; i < metadata.multiplayerMaps.size(); ++i)
        if (metadata.multiplayerMaps[i] && metadata.multiplayerMaps[i]->sceneName == map) return static_cast<int>(i);
    return -1;
}

// The mode's place among the modes the mode poll offers; 0 when it is not one.
int ModeIndex(GameSessionTypes::MultiplayerMode mode) {
    const GameModeMetadata* modes = GameModeMetadata::instance();
    for (std::size_t i = 0; modes && i < modes->gameModes.size(); ++i)
        if (modes->gameModes[i].mode == mode) return static_cast<int>(i);
    return 0;
}

// Whether the active scene is a multiplayer map: where the room's vote took the match.
bool InMultiplayerMap() {
    const LevelMetadata* metadata = LevelMetadata::instance();
    return metadata && metadata->GetMultiplayerDetails(ActiveScene()) != nullptr;
}

}  // namespace

bool DeathmatchJob::SetUpMatch(RoomServiceChoice service, const Settings& settings) {
    const bool networked = service == RoomServiceChoice::Room;
    if (networked && settings.roomName.empty()) {
        std::printf("deathmatch: a networked match needs a room name\n");
        return false;
    }
    Pace().Start(networked);
    Engine::RegisterType<DeathWitness>();
    Seen() = Tally{};
    // Offline, the match is the same for the same seed; a networked peer draws its own from its place in the room.
    if (!networked && settings.seed) RunSeed::Apply(*settings.seed);
    if (!Engine::SceneFile::Exists(TitleScene) || !Engine::SceneFile::Exists(settings.map)) {
        std::printf("deathmatch: the asset folder %s lacks the title or %s\n", Engine::Resources::root().c_str(),
                    settings.map.c_str());
        return false;
    }
    // The game's own start-up: the start-up check, the boot component's scene, then the title.
    Engine::SceneManager::LoadScene(BootScene);
    bool started = false;
    std::optional<MenuRoad> road;                  // offline: the way to the match through the title's menus
    std::optional<DeathmatchJobOnlineRoad> online;  // networked: the way through the online menus and the vote
    int titleFrames = 0;  // frames with the title up, before the online road sets out
    bool inRoom = false;
    for (int frame = 0;
         (networked ? !Pace().PastWall(settings.waitWallSeconds) : frame < SetUpFrames) && !StopSignal::requested();
         ++frame) {
        RunFrame();
        if (networked && !started && ActiveScene() == TitleScene && TitleMenu::hasInstance()) {
            const LevelMetadata* metadata = LevelMetadata::instance();
            if (!metadata || !metadata->GetMultiplayerDetails(settings.map)) {
                std::printf("deathmatch: the level metadata has no multiplayer map %s\n", settings.map.c_str());
                return false;
            }
            if (!online) {
                // The save manager reads the stored settings as it starts, the frame after the title comes up;
                // the name is set after that, as the settings menu would.
                if (++titleFrames < 2) continue;
                EngineMultiplayerBackend* backend = Engine::FindObjectOfType<EngineMultiplayerBackend>();
                if (!backend) {
                    std::printf("deathmatch: the title has no room backend\n");
                    return false;
                }
                if (!settings.name.empty()) UsePlayerName(settings.name);
                backend->OnDisconnectedEvent += &OnBackendDisconnected;
                online.emplace(DeathmatchJobOnlineRoad::Settings{settings.roomName, settings.host, settings.players,
                                                                 ModeIndex(settings.mode),
                                                                 MapIndex(*metadata, settings.map)});
                std::printf("deathmatch: frame %d: %s room %s through the online menus\n", Engine::Time::frameCount(),
                            settings.host ? "creating" : "joining", settings.roomName.c_str());
                continue;
            }
            started = online->Frame();
            if (!online->lost().empty()) {
                if (!settings.relayAddress.empty() && !online->serviceAnswered())
                    std::printf("deathmatch: the relay at %s does not answer\n", settings.relayAddress.c_str());
                std::printf("deathmatch: the room %s could not be %s: %s\n", settings.roomName.c_str(),
                            settings.host ? "created" : "joined", online->lost().c_str());
                return false;
            }
            if (!inRoom && Multiplayer::isConnected()) {
                inRoom = true;
                // Every process starts from the same seed, so the peers would draw the same view ids for their
                // players and each would refuse the others' creations; each peer draws its own sequence instead.
                if (const auto self = Multiplayer::player()) Engine::Random::InitState(PeerSeed(self->playerIndex));
                std::printf("deathmatch: frame %d: in room %s\n", Engine::Time::frameCount(), settings.roomName.c_str());
                std::fflush(stdout);
            }
            if (!started && inRoom && settings.host && settings.players < 2) {
                // A room of one cannot start from its voting screen, whose start button waits for a second player:
                // a test's lone host starts straight from the title's starter.
                if (GameStarter* starter = TitleStarter()) {
                    starter->StartNewMultiplayerGame(GameSession::Connectivity::Online,
                                                     GameSession::GameMode::Multiplayer, settings.mode, 1, 0,
                                                     settings.fragLimit, *metadata->GetMultiplayerDetails(settings.map));
                    started = true;
                }
            }
            if (started) {
                if (GameSession* session = GameSession::instance()) {
                    // The bot brains take over from the pad once the room's vote is over.
                    session->autoEnableBots = settings.autoBots && Engine::Application::isDevelopmentBuild();
                    if (settings.roomFragLimit > 0) session->fragLimit = settings.roomFragLimit;
                    std::printf("deathmatch: frame %d: the room's vote started %s on %s to %d frags with %zu peers%s\n",
                                Engine::Time::frameCount(), RunnerOptions::ModeName(session->multiplayerMode),
                                session->votedMap().c_str(), session->fragLimit, Multiplayer::players().size(),
                                session->autoEnableBots ? ", the local player driven by its bot brain" : "");
                }
            }
            continue;
        }
        if (!networked && !started && ActiveScene() == TitleScene && TitleMenu::hasInstance()) {
            const LevelMetadata* metadata = LevelMetadata::instance();
            const auto details = metadata ? metadata->GetMultiplayerDetails(settings.map) : nullptr;
            GameSession* session = GameSession::instance();
            if (!details) {
                std::printf("deathmatch: the level metadata has no multiplayer map %s\n", settings.map.c_str());
                return false;
            }
            if (!TitleStarter() || !session) continue;  // the title's menus and session come up over a few frames
            session->autoEnableBots = settings.autoBots && Engine::Application::isDevelopmentBuild();
            if (!road) road.emplace(settings, MapIndex(*metadata, settings.map));
            started = road->Frame();
            if (!road->lost().empty()) {
                std::printf("deathmatch: the way through the menus is lost: %s\n", road->lost().c_str());
                return false;
            }
            if (started)
                std::printf("deathmatch: frame %d: %s, %d bots on %s to %d frags, started through the menus%s\n",
                            Engine::Time::frameCount(), RunnerOptions::ModeName(settings.mode), settings.numBots,
                            settings.map.c_str(), settings.fragLimit,
                            session->autoEnableBots ? ", the local player driven by its bot brain" : "");
        } else if (road && !started) {
            road->Frame();
        }
        if (road && started) road->Frame();  // lets the last press go
        if (online && started) online->Frame();
        const bool inMatchScene = networked ? InMultiplayerMap() : ActiveScene() == settings.map;
        if (started && inMatchScene && IsPlaying()) {
            if (road) road->Leave();
            if (online) online->Leave();
            if (!settings.autoBots) Gamepad::RegisterBackend(std::make_shared<ScriptedPad>());
            WatchPlayers(settings.autoBots);
            Seen().wasPlaying = true;
            Seen().playStart = Engine::Time::time();
            if (const GameSession* session = GameSession::instance(); session && road)
                std::printf("deathmatch: frame %d: playing %s, %s, %d bots to %d frags\n", Engine::Time::frameCount(),
                            settings.map.c_str(), RunnerOptions::ModeName(session->multiplayerMode), session->numBots,
                            session->fragLimit);
            else
                std::printf("deathmatch: frame %d: playing %s\n", Engine::Time::frameCount(), ActiveScene().c_str());
            return true;
        }
    }
    if (networked && !started && online) {
        // The room never got as far as its match: say who was there.
        const std::vector<std::string> present = DeathmatchJobOnlineRoad::PlayersPresent();
        std::string names;
        for (const std::string& name : present) names.append(names.empty() ? "" : ", ").append(name);
        if (!inRoom)
            std::printf("deathmatch: the room %s was not reached in %d s\n", settings.roomName.c_str(),
                        settings.waitWallSeconds);
        else if (settings.host)
            std::printf("deathmatch: the room %s gathered %zu of %d players in %d s: %s\n", settings.roomName.c_str(),
                        present.size(), settings.players, settings.waitWallSeconds, names.c_str());
        else
            std::printf("deathmatch: the host of room %s did not start the match in %d s\n", settings.roomName.c_str(),
                        settings.waitWallSeconds);
    }
    std::printf("deathmatch: the match never started playing (last scene %s)\n", ActiveScene().c_str());
    return false;
}

DeathmatchJob::Result DeathmatchJob::PlayMatch(const Settings& settings) {
    Result result;
    result.started = true;
    const float start = Engine::Time::time();
    const int maxFrames = settings.maxSimulatedSeconds * FramesPerSecond;
    const bool networked = Multiplayer::backend() != nullptr;
    for (int frame = 0; frame < maxFrames && IsPlaying() && !StopSignal::requested(); ++frame) {
        RunFrame();
        if (networked && settings.leaveAfter > 0 && Engine::Time::time() - start >= settings.leaveAfter) {
            std::printf("deathmatch: leaving the match after %.1f s of play\n",
                        static_cast<double>(Engine::Time::time() - start));
            Multiplayer::Disconnect();
            result.left = true;
            break;
        }
        // The game's own handling of a lost connection has run (the session heard "OnMultiplayerDisconnected");
        // with no room service there is no match to play on, so the run ends instead of playing alone to the cap.
        if (networked && Seen().connectionLost) {
            result.serviceLost = true;
            break;
        }
        Seen().wasPlaying = IsPlaying();
        if (frame % FramesPerSecond == 0) WatchPlayers(settings.autoBots);
        if (const PlayerManager* players = PlayerManager::instance())
            result.playersSeen = std::max(result.playersSeen, static_cast<int>(players->GetPlayerObjects().size()));
    }
    result.simulatedSeconds = Engine::Time::time() - start;
    result.leftPlay = !IsPlaying();
    result.stopped = StopSignal::requested();
    ReadTable(result, settings);
    result.reachedFragLimit = result.reachedFragLimit && !result.serviceLost;
    return result;
}

void DeathmatchJob::ReadTable(Result& result, const Settings& settings) {
    result.fragsByKills = settings.mode != GameSessionTypes::MultiplayerMode::Mutant;
    result.kills = Seen().kills;
    result.suicides = Seen().suicides;
    result.tableFrags = result.tableDeaths = result.topFrags = 0;
    result.rows.clear();
    if (const ScoreController* scores = ScoreController::instance())
        for (const auto& score : scores->GetSortedScores()) {
            result.tableFrags += score->frags;
            result.tableDeaths += score->deaths;
            result.topFrags = std::max(result.topFrags, static_cast<int>(score->frags));
            Row row;
            row.frags = score->frags;
            row.deaths = score->deaths;
            if (const PlayerInfo* info = score->playerInfo.get()) {
                row.name = info->name();
                row.local = GameSession::isOffline() || !info->multiplayerPlayer ||
                            info->multiplayerPlayer == Multiplayer::player();
                row.index = info->multiplayerPlayer && Multiplayer::backend() ? info->multiplayerPlayer->playerIndex
                                                                              : info->localPlayerIndex;
                if (const auto seen = Seen().players.find(info); seen != Seen().players.end()) {
                    row.kills = seen->second.kills;
                    row.suicides = seen->second.suicides;
                    row.deathsSeen = seen->second.deaths;
                    row.deathsByLeavers = seen->second.deathsByLeavers;
                }
            }
            result.rows.push_back(row);
        }
    result.reachedFragLimit = result.leftPlay && result.topFrags >= settings.fragLimit;
}

// Row by row, so a player who left the match (and the table) takes its own kills and deaths with it while the
// others' stay counted.
bool DeathmatchJob::Result::Consistent() const {
    for (const Row& row : rows) {
        if (row.deaths < row.deathsSeen || row.deaths > row.deathsSeen + row.deathsByLeavers) return false;
        const int scored = row.kills - row.suicides;
        if (fragsByKills ? row.frags != scored : row.frags > scored) return false;
    }
    return !rows.empty() || (tableFrags == 0 && tableDeaths == 0);
}

bool DeathmatchJob::Passed(const Result& result, const Settings& settings, std::string& reason) {
    if (result.left) return true;
    if (result.serviceLost) {
        reason = "the room service was lost after " + std::to_string(static_cast<int>(result.simulatedSeconds)) +
                 " s of play, before the match reached its frag limit of " + std::to_string(settings.fragLimit);
        return false;
    }
    if (!result.leftPlay && result.stopped) {
        reason = "the match was stopped in play, before it reached its frag limit of " +
                 std::to_string(settings.fragLimit);
        return false;
    }
    if (!result.leftPlay) {
        reason = "the match never left play: it did not reach its frag limit of " +
                 std::to_string(settings.fragLimit) + " in " + std::to_string(settings.maxSimulatedSeconds) + " s";
        return false;
    }
    if (!result.reachedFragLimit) {
        reason = "the match did not reach its frag limit of " + std::to_string(settings.fragLimit);
        return false;
    }
    if (!result.Consistent()) {
        reason = "the score table does not add up to the kills";
        for (const Row& row : result.rows)
            if (row.deaths < row.deathsSeen || row.deaths > row.deathsSeen + row.deathsByLeavers ||
                row.frags != row.kills - row.suicides) {
                reason += ": " + row.name + " has " + std::to_string(row.frags) + " frags and " +
                          std::to_string(row.deaths) + " deaths, " + std::to_string(row.kills) + " kills, " +
                          std::to_string(row.suicides) + " suicides and " + std::to_string(row.deathsSeen) +
                          " deaths were seen";
                break;
            }
        return false;
    }
    return true;
}

namespace {

// The score table in one fixed format, its rows by participant (the player's index in the session, else its
// local number) with the player's name, so the tables of a networked match's peers compare as text.
std::string TableLine(const DeathmatchJob::Result& result) {
    std::vector<DeathmatchJob::Row> rows = result.rows;
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    std::string line = "deathmatch: final table:";
    // Appended in place: a literal + a temporary string draws a false -Wrestrict from GCC 12 at -O2 and above.
    for (const DeathmatchJob::Row& row : rows)
        line.append(" ")
            .append(std::to_string(row.index))
            .append(":")
            .append(row.name)
            .append(":")
            .append(std::to_string(row.frags))
            .append("/")
            .append(std::to_string(row.deaths));
    return line;
}

RunResults::Match MatchResults(const DeathmatchJob::Result& result, const DeathmatchJob::Settings& settings,
                               bool networked) {
    RunResults::Match match;
    match.mode = RunnerOptions::ModeName(settings.mode);
    match.map = settings.map;
    match.fragLimit = settings.fragLimit;
    match.networked = networked;
    match.endedAtFragLimit = result.reachedFragLimit;
    match.gameSeconds = result.simulatedSeconds;
    for (const DeathmatchJob::Row& row : result.rows)
        match.players.push_back({row.name, row.frags, row.deaths, row.kills, row.local});
    return match;
}

// From the end of play to the start of the next match's load, printing the score and voting screens.
bool ShowScreensBetweenRounds(bool networked, bool autoBots, std::string& reason) {
    // The scores show for a few seconds, then each poll takes its voters' few seconds; a minute is ample.
    constexpr int LimitFrames = 60 * FramesPerSecond;
    const GameSession* session = GameSession::instance();
    // Bot brains vote by themselves only in development builds.
    const bool brainsVote = autoBots && session && session->autoEnableBots;
    return ScoreLog::FollowToNextRound(&RunFrame, networked, !brainsVote, LimitFrames, reason);
}

}  // namespace

int DeathmatchJob::Run(const RunnerOptions& options) {
    if (std::string error; !RunnerOptions::CheckContent(options, error)) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 2;
    }
    Settings settings;
    settings.map = options.map;
    settings.mode = options.mode;
    settings.numBots = options.bots;
    settings.seed = options.seed;
    settings.name = options.name;
    settings.autoBots = options.autoBots;
    if (options.fragLimit > 0) settings.fragLimit = options.fragLimit;
    settings.roomName = options.roomName;
    settings.host = options.host;
    settings.players = options.players;
    settings.leaveAfter = options.leaveAfter;
    if (options.relayRoomService) settings.relayAddress = "127.0.0.1:" + std::to_string(options.relayPort);
    const bool networked = !options.roomName.empty();
    if (networked) settings.roomFragLimit = options.fragLimit;
    // A networked peer shows the screens it passes on its way to the match with its results.
    if (networked) MenuLogger::PrintTo(stdout);
    // A run that ends writes its results, a failed one too, so a script never reads an earlier run's file.
    auto writeResults = [&](const Result& result, bool passed) {
        if (options.resultsFile.empty()) return true;
        std::string error;
        if (RunResults::WriteAtomically(options.resultsFile,
                                        RunResults::ToJson(MatchResults(result, settings, networked), passed), error))
            return true;
        std::fprintf(stderr, "game: the results file: %s\n", error.c_str());
        return false;
    };
    if (!SetUpMatch(networked ? RoomServiceChoice::Room : RoomServiceChoice::Offline, settings)) {
        writeResults(Result{}, false);
        return 1;
    }
    // A networked match is what the room voted, to the room's frag limit.
    if (const GameSession* session = GameSession::instance(); networked && session) {
        settings.map = ActiveScene();
        settings.mode = session->multiplayerMode;
        settings.fragLimit = session->fragLimit;
    }
    Result result = PlayMatch(settings);
    if (result.serviceLost)
        Engine::Debug::LogWarning("deathmatch: lost the room service" +
                                  (settings.relayAddress.empty() ? std::string()
                                                                 : " (the relay at " + settings.relayAddress + ")") +
                                  " after " + std::to_string(static_cast<int>(result.simulatedSeconds)) +
                                  " s of play; the match ends with the results so far");
    // The host's last scores reach the others after the match: a wall second more on the network settles them.
    // Peers that settled sooner may leave meanwhile; the finished match's table keeps their rows.
    if (networked && !result.left && !result.serviceLost) {
        for (int frame = 0; frame < NetworkedFramesPerWallSecond; ++frame) RunFrame();
        ReadTable(result, settings);
    }
    // The screens between this match and the next: the scores and, networked, both polls of the vote.
    std::string screensReason;
    const bool screensShown = !result.reachedFragLimit || result.left || result.stopped ||
                              ShowScreensBetweenRounds(networked, settings.autoBots, screensReason);
    if (networked) std::printf("%s\n", Engine::RoomService::TrafficLine().c_str());

    std::printf("deathmatch: %.1f s of play\n", static_cast<double>(result.simulatedSeconds));
    std::printf("deathmatch: players seen: %d\n", result.playersSeen);
    std::printf("deathmatch: %-16s %6s %6s %6s\n", "player", "frags", "deaths", "kills");
    for (const Row& row : result.rows)
        std::printf("deathmatch: %-16s %6d %6d %6d\n", row.name.c_str(), row.frags, row.deaths, row.kills);
    std::printf("%s\n", TableLine(result).c_str());
    if (networked) Multiplayer::SwitchBackend(nullptr);
    std::printf("deathmatch: %d kills and %d suicides seen; the table holds %d frags and %d deaths\n", result.kills,
                result.suicides, result.tableFrags, result.tableDeaths);
    std::string reason;
    bool passed = Passed(result, settings, reason);
    // Every kill this peer counted reached its feed, offline and networked alike: a peer hears of each death
    // before any game over it causes, whichever peer is the host by then.
    if (passed && !result.left) passed = HudLog::KillsReachedFeed(result.kills, reason);
    if (passed && !screensShown) {
        passed = false;
        reason = screensReason;
    }
    if (result.left) std::printf("deathmatch: this peer left the match on purpose\n");
    else if (!passed) std::printf("deathmatch: %s\n", reason.c_str());
    else std::printf("deathmatch: the frag limit was reached and the table adds up\n");
    if (!writeResults(result, passed)) return 1;
    return passed ? 0 : 1;
}
