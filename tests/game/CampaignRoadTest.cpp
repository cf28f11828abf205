// The campaign road on the sample scenes: the title to the first level, restarts, the level's end, the carry-over
// into the next level and the faults of the starter.
#include <algorithm>
#include <string>

#include "audio/SoundController.h"
#include "audio/TovikSoundManager.h"
#include "engine/audio/AudioLog.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Screen.h"
#include "engine/rendering/Camera.h"

#include "framework/GameTime.h"
#include "framework/SaveGameManager.h"
#include "game/Door.h"
#include "game/EndOfLevelController.h"
#include "game/EndSwitch.h"
#include "game/LevelManager.h"
#include "game/LevelMetadata.h"
#include "game/MusicManager.h"
#include "hud/HUD.h"
#include "menus/TitleMenu.h"
#include "player/CameraController.h"
#include "player/ActorHealth.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "rendering/QualityController.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

using State = GameController::State;

// A new game starts the episode at its first level, the tutorial.
TEST_F(CampaignRoadTest, ANewGameRidesFromTheTitleIntoPlayWithLoadingSetThroughout) {
    GameStarter* starter = Starter();
    ASSERT_NE(starter, nullptr);
    starter->StartNewSinglePlayerGame(0, GameSession::Difficulty::Hard);
    ASSERT_TRUE(TitleMenu::instance()->isPlayingElevatorAnimation()) << "the walk into the elevator comes first";
    EXPECT_FALSE(TitleMenu::instance()->showsSecondPlayer());

    // The list grows only when the active scene differs from its last entry, so the comparison
    // after the loop checks the order of the scenes and also that no other scene was seen between
    // two frames.
    std::vector<std::string> scenes{Scene()};
    // Latches once the load line is seen, so that isLoading is checked in the first frame whose
    // log holds the line and not in the later frames, where the flag is cleared again.
    bool loadingSinceLine = false;
    for (int i = 0; i < 600 && !(GameController::hasInstance() && State() == State::Playing); ++i) {
        Step();
        if (LinesContaining("Loading level E1M0", Engine::LogLevel::Log) == 1 && !loadingSinceLine) {
            EXPECT_TRUE(starter->isLoading);
            loadingSinceLine = true;
        }
        if (Scene() != scenes.back()) {
            scenes.push_back(Scene());
            if (Scene() == "Transition") {
                EXPECT_TRUE(starter->isLoading) << "still loading in the transition";
            }
        }
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"MainMenu", "Transition", "E1M0"}));
    ASSERT_EQ(State(), State::Playing);
    EXPECT_FALSE(starter->isLoading) << "cleared once the level is in";
    // Compares addresses: a starter created again by a scene load would be another object, and the
    // pointer held since the title would no longer be the one in use.
    EXPECT_EQ(starter, Starter()) << "the starter survives the loads it starts";
    EXPECT_EQ(GameSession::instance()->difficulty, GameSession::Difficulty::Hard);
    ASSERT_NE(PlayerManager::instance()->GetLocalPlayer(0), nullptr);
    EXPECT_FALSE(Manager(0)->endOfLevelController->isShowingContinueButton())
        << "a level started from the menus has no continue button";
    const auto save = SaveGameManager::instance()->currentSingleplayerSave();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->currentLevel, "E1M0");
}

TEST_F(CampaignRoadTest, TheTitlesMusicGivesWayToTheLevelsOnTheSoundManagersChannels) {
    ASSERT_TRUE(TovikSoundManager::hasInstance());
    ASSERT_TRUE(SoundController::hasInstance());
    // Looks up the whole chain from music manager to channel to source at each call, because the
    // scene loads between calls can replace any link. A missing link counts as not playing.
    const auto playing = [](const std::string& clip) {
        const MusicManager* music = MusicManager::instance();
        const AudioChannelPtr channel = music ? SoundController::GetAudioChannel(music->musicId()) : nullptr;
        const Engine::AudioSource* source = channel ? channel->m_source.get() : nullptr;
        return source && source->isPlaying() && source->clip && source->clip->name() == clip;
    };
    for (int i = 0; i < 5 && !playing("Music_MainMenu"); ++i) Step();  // the title starts it a frame in
    EXPECT_TRUE(playing("Music_MainMenu"));

    Starter()->StartNewSinglePlayerGame(0, GameSession::Difficulty::Medium);
    ASSERT_TRUE(StepUntil(State::Playing, "E1M0"));
    EXPECT_TRUE(playing("Music_Tutorial"));
    const auto& plays = Engine::AudioLog::entries();
    ASSERT_FALSE(plays.empty());
    // The last entry is the most recent play, so this also checks that no other sound was started
    // after the level's music.
    EXPECT_EQ(plays.back().clip, "Music_Tutorial");
    EXPECT_TRUE(plays.back().loop);
    EXPECT_EQ(LinesContaining("Couldn't find sound", Engine::LogLevel::Warning), 0);
    EXPECT_EQ(LinesContaining("hasn't been stored", Engine::LogLevel::Warning), 0);
}

TEST_F(CampaignRoadTest, ASecondPressDuringALoadIsIgnoredForSingleAndCoopGames) {
    // The order of the two passes matters: the single player pass starts from the title that SetUp
    // loaded, and the co-op pass starts from the E1M0 match which the first pass leaves running.
    for (bool coop : {false, true}) {
        SCOPED_TRACE(coop ? "co-op" : "single player");
        if (coop) {
            ASSERT_TRUE(StepUntil(State::Playing, "E1M0"));
            Starter()->LoadTitleScreen(false);
            for (int i = 0; i < 300 && (Scene() != "MainMenu" || Starter()->isLoading); ++i) Step();
            ASSERT_EQ(Scene(), "MainMenu");
            // Runs at least five frames, since the menus also count as settled before the title's
            // menu has begun to change, and at most 120.
            for (int i = 0; i < 120 && (i < 5 || !MenusSettled()); ++i) Step();  // the title's menu comes in
            // Drops the load line of the single player pass, so that the count of one at the end
            // of this pass stands for the co-op load alone.
            log().Clear();
        }
        GameStarter* starter = Starter();
        ASSERT_NE(starter, nullptr);
        auto press = [&] {
            if (coop) starter->StartNewCoopGame(1, GameSession::Difficulty::Easy);
            else starter->StartNewSinglePlayerGame(0, GameSession::Difficulty::Easy);
        };
        press();
        // The first press only begins the walk into the elevator. Waiting for isLoading puts the
        // second press inside the load itself, which is the case under test.
        for (int i = 0; i < 400 && !starter->isLoading; ++i) Step();  // after the walk into the elevator
        ASSERT_TRUE(starter->isLoading);
        press();
        if (!coop) {
            EXPECT_EQ(LinesContaining("loading True", Engine::LogLevel::Debug), 1);
        }
        ASSERT_TRUE(StepUntil(State::Playing, "E1M0"));
        EXPECT_EQ(LinesContaining("Loading level E1M0", Engine::LogLevel::Log), 1) << "one load only";
    }
}

// Restarts in place rather than through a load: the player object must be the same one before and
// after, with its health taken from the save and the level objects reset.
TEST_F(CampaignRoadTest, ARestartKeepsThePlayersAndReloadsThemFromTheSave) {
    StartNewGameAt("E1M1");
    ASSERT_TRUE(StepUntil(State::Playing, "E1M1"));
    Player* player = PlayerManager::instance()->GetLocalPlayer(0);
    ASSERT_NE(player, nullptr);
    // Set after the level has begun, so the 100 expected below can't be a value left untouched; it
    // has to be written back by the restart.
    player->actorHealth->health = 0;  // dead, waiting to restart
    auto* endSwitch = Engine::FindObjectOfType<EndSwitch>();
    endSwitch->Press();
    // At 60 frames a second, half a second is 30 frames; the one more makes sure the delay has run
    // out.
    Step(31);  // the alarm follows the switch by half a second
    ASSERT_TRUE(LevelManager::instance()->isAlarmTriggered);

    // The restart does its work within this call: state, switch and health are checked below
    // before another frame is stepped.
    GameController::instance()->RestartLevel();
    EXPECT_EQ(State(), State::Starting);
    EXPECT_TRUE(GameController::instance()->isRestartingLevel());
    EXPECT_FALSE(endSwitch->isPressed()) << "OnRestartLevel reached the level objects";
    EXPECT_FLOAT_EQ(player->actorHealth->health, 100.0f) << "reloaded from the level's save";
    // Ten frames are enough because no scene is loaded; the full ride from the title is given 600.
    ASSERT_TRUE(StepUntil(State::Playing, "E1M1", 10));
    EXPECT_EQ(PlayerManager::instance()->GetLocalPlayer(0), player) << "nobody is spawned again";
    // The log is not cleared in this test, so the one line is the spawn of the first start and the
    // restart has added none.
    EXPECT_EQ(LinesContaining("Spawning ", Engine::LogLevel::Log), 1);
    EXPECT_FALSE(GameController::instance()->isRestartingLevel());
    EXPECT_FALSE(LevelManager::instance()->isAlarmTriggered);
    Step();
    EXPECT_TRUE(LevelManager::GetDoorWithTag("Entrance")->isOpen()) << "a restart opens the entrance at once";
}

// Walks the player out through the exit's trigger rather than calling EndLevel, so the scores, the
// save, the load of the next level and the placing there run in their real order.
TEST_F(CampaignRoadTest, TheLevelsEndCarriesThePlayerThroughTheElevatorIntoTheNextLevel) {
    StartNewGameAt("E1M1");
    ASSERT_TRUE(StepUntil(State::Playing, "E1M1"));
    Player* player = PlayerManager::instance()->GetLocalPlayer(0);
    player->actorHealth->health = 0;  // downed in the exit: still saved as a valid slot
    GiveBody(player->sceneObject());
    // In the elevator, one metre to its left as it faces the exit door, and facing that door.
    player->transform()->SetPositionAndRotation({1, 0, 30.25f}, Engine::LookRotation(Engine::Vector3Back));
    ASSERT_TRUE(StepUntil(State::DisplayScores, "E1M1", 600));
    EndOfLevelController* endOfLevel = Manager(0)->endOfLevelController.get();
    for (int i = 0; i < 60 && !endOfLevel->isShowingEndOfLevelScreen(); ++i) Step();
    ASSERT_TRUE(endOfLevel->isShowingEndOfLevelScreen());
    // The screen moves on by itself once its rank icon is in.

    ASSERT_TRUE(StepUntil(State::Starting, "E1M2", 300));
    // Read while the new level is still in Starting: the slot must already name E1M2 before the
    // player continues.
    const auto save = SaveGameManager::instance()->currentSingleplayerSave();
    ASSERT_NE(save, nullptr) << "a downed player is saved with health, so the slot is kept";
    EXPECT_EQ(save->currentLevel, "E1M2");
    // The player went out with 0 health and is stored with 1, the least that keeps the slot valid.
    EXPECT_FLOAT_EQ(save->players[0]->playerHealth, 1.0f);

    for (int i = 0; i < 60 && !endOfLevel->isShowingContinueButton(); ++i) Step();
    ASSERT_TRUE(endOfLevel->isShowingContinueButton()) << "a level reached from the previous one waits";
    EXPECT_EQ(State(), State::Starting);
    EXPECT_EQ(PlayerManager::instance()->GetLocalPlayer(0), player) << "the same player crossed over";
    const Engine::Vector3 position = player->transform()->position();
    // The player keeps its place relative to the way it faces. Facing -z at the exit, one metre to
    // the left was x = +1; facing +z here, one metre to the left is x = -1. The exit's z of 30.25
    // becomes 0.
    EXPECT_NEAR(position.x, -1.0f, 1e-3f);
    // The character controller settles the player onto the floor, its skin width above it.
    EXPECT_NEAR(position.y, LevelManager::RepositionHeight, 0.1f);
    EXPECT_NEAR(position.z, 0.0f, 1e-3f);
    // The dot product of two unit vectors is 1 when they point the same way, so the player has
    // turned from -z to +z with the elevator.
    EXPECT_NEAR(Engine::Dot(player->transform()->forward(), Engine::Vector3Forward), 1.0f, 1e-4f)
        << "facing along the spawn point, which faces the entrance, as it faced the exit door";
    EXPECT_EQ(Engine::SceneObject::Find(LevelManager::TemporaryExitName), nullptr);

    endOfLevel->ContinuePressed();
    ASSERT_TRUE(StepUntil(State::Playing, "E1M2", 60)) << "the screen's hiding ends with the menus settled";
    const CameraController* cameras = CameraController::instance();
    ASSERT_NE(cameras, nullptr);
    EXPECT_NE(cameras->_mainCamera.get(), nullptr) << "the main camera travels with LevelCommon";
    ASSERT_EQ(cameras->playerHUDs.size(), 1u);
    EXPECT_EQ(player->playerHUD.get(), cameras->playerHUDs[0].get()) << "so does the HUD";
    // Nothing in this test clears the log, so both zero counts cover the first level, the crossing
    // and the second level.
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);
    EXPECT_EQ(log().Count(Engine::LogLevel::Warning), 0) << "the music of both levels was found and stopped";
}

TEST_F(CampaignRoadTest, TheLastLevelWithNothingAfterItReturnsToTheTitle) {
    // An episode whose list ends at its boss level, without the entry that ends the episode.
    auto& levels = LevelMetadata::instance()->episodes[0].levels;
    // Checked before the entry is removed: if the list ended differently, the test would stop here
    // with the metadata untouched.
    ASSERT_EQ(levels.back()->sceneName, "E1C2");
    const auto episodeEnd = levels.back();
    levels.pop_back();
    // The level list belongs to the shared metadata and is changed through a reference. The
    // destructor puts the entry back on every way out of the test, including the early return of a
    // failed ASSERT, and the shared pointer keeps the entry alive until then.
    struct Restore {
        std::vector<std::shared_ptr<LevelMetadata::LevelDetails>>& levels;
        std::shared_ptr<LevelMetadata::LevelDetails> entry;
        ~Restore() { levels.push_back(entry); }
    } restore{levels, episodeEnd};
    // The slot and the session are chosen before the load, in the order StartNewGameAt uses, as
    // LoadLevel is given nothing but the level's name.
    SaveGameManager::instance()->SelectSlot(false, 2);
    GameSession::instance()->SetupSessionForSinglePlayer(GameSession::Difficulty::Easy);
    Starter()->LoadLevel("E1M3");
    ASSERT_TRUE(StepUntil(State::Playing, "E1M3"));
    GameController::instance()->EndLevel();
    // The second call comes in the same frame, with the match already in Finishing, and must have
    // no effect: the missing entry is reported once below.
    GameController::instance()->EndLevel();
    EXPECT_EQ(State(), State::Finishing);
    for (int i = 0; i < 300 && Scene() != "MainMenu"; ++i) Step();
    EXPECT_EQ(Scene(), "MainMenu");
    EXPECT_EQ(LinesContaining("has no entry after it", Engine::LogLevel::Error), 1);
    EXPECT_FALSE(GameController::hasInstance()) << "the level's persistent object went with the level";
}

TEST_F(CampaignRoadTest, AnEmptyOrForgedSlotReturnsToTheTitleWithLoadingCleared) {
    auto backAtTitle = [this] {
        // The loading screens come in over a backdrop before the title loads: the return has ended once the
        // title is in and shows its main menu again.
        const auto titleMenuShown = [] {
            // The manager is fetched afresh in each frame and may be null while scenes change,
            // which counts as the menu not being shown.
            const Menu* shown = Manager(0) ? Manager(0)->currentMenu() : nullptr;
            return shown && shown->menuName == "UI_MENU_MAIN";
        };
        // The first three frames are stepped regardless: a refused game starts from the title, so
        // the scene and the loading flag can look finished before the return has begun.
        for (int i = 0; i < 300 && (i < 3 || Scene() != "MainMenu" || !Starter() || Starter()->isLoading ||
                                    !MenusSettled() || !titleMenuShown());
             ++i)
            Step();
        return Scene() == "MainMenu" && !Starter()->isLoading;
    };
    Step(3);  // the title's main menu is up, where the player presses continue
    // Slot 1 holds no save. Continue takes the selected slot, while LoadSinglePlayerGame below is
    // given its number, so the empty slot is tried through both entries, each with its own error.
    SaveGameManager::instance()->SelectSlot(false, 1);
    Starter()->ContinueSinglePlayerGame();
    EXPECT_EQ(LinesContaining("holds no game to continue", Engine::LogLevel::Error), 1);
    ASSERT_TRUE(backAtTitle());
    Starter()->LoadSinglePlayerGame(1);
    EXPECT_EQ(LinesContaining("Trying to load a slot that doesn't exist!", Engine::LogLevel::Error), 1);
    // No frame is stepped after the refusal, so the loading flag has to be clear as soon as the
    // call returns.
    EXPECT_FALSE(Starter()->isLoading);

    // A stored level that is no campaign entry is never loaded as a scene.
    Starter()->StartNewSinglePlayerGame(0, GameSession::Difficulty::Easy);
    ASSERT_TRUE(StepUntil(State::Playing, "E1M0"));
    // This is the slot's own save object and not a copy; the load below reads the level name
    // written into it here.
    const auto save = SaveGameManager::instance()->GetSingleplayerSaveGame(0);
    ASSERT_NE(save, nullptr);
    // One value is a plain name and the other a relative path. Both must fail the campaign lookup
    // before they can be used as a scene name.
    for (const char* forged : {"MP01", "../Resources/LevelMetadata"}) {
        SCOPED_TRACE(forged);
        save->currentLevel = forged;
        // Cleared in each pass, so the single error expected below belongs to this value and not
        // to the one before.
        log().Clear();
        Starter()->LoadTitleScreen(false);
        ASSERT_TRUE(backAtTitle());
        Starter()->LoadSinglePlayerGame(0);
        EXPECT_EQ(LinesContaining("holds no game to continue", Engine::LogLevel::Error), 1);
        EXPECT_EQ(LinesContaining(std::string("Loading level ") + forged, Engine::LogLevel::Log), 0);
        ASSERT_TRUE(backAtTitle());
    }
}

TEST_F(CampaignRoadTest, TheTitleReturnFromASecondPlayersMenuReachesTheTitle) {
    Starter()->StartNewCoopGame(0, GameSession::Difficulty::Medium);
    // With settle false this returns in the first frame of Playing, without waiting for the menus,
    // so the positions below are read right after the spawn.
    ASSERT_TRUE(StepUntil(State::Playing, "E1M0", 600, false));
    ASSERT_NE(Starter(1), nullptr) << "co-op has a second menu manager";
    const auto players = PlayerManager::instance()->GetLocalPlayers();
    ASSERT_EQ(players.size(), 2u);
    // Spread about the spawn point, which faces +z: player 1 behind and to the left, player 2 to the right.
    EXPECT_NEAR(Engine::Distance(players[0]->transform()->position(), {-1.499f, 0, -1.499f}), 0.0f, 1e-4f);
    // Both stand 1.499 behind the spawn point and 3 apart across it: 1.501 - (-1.499) = 3.
    EXPECT_NEAR(Engine::Distance(players[1]->transform()->position(), {1.501f, 0, -1.499f}), 0.0f, 1e-4f);
    Starter(1)->LoadTitleScreen(false);
    // Polls the first manager's starter, since the second one, which made the call, goes away with
    // the second player's menus: one manager is left at the end.
    for (int i = 0; i < 300 && (Scene() != "MainMenu" || Starter()->isLoading); ++i) Step();
    EXPECT_EQ(Scene(), "MainMenu");
    EXPECT_EQ(GameSession::instance()->numLocalPlayers, 1);
    EXPECT_EQ(MenuManagerFactory::instance()->Count(), 1);
}

TEST_F(CampaignRoadTest, ThePlayClockStopsWhileTheGameIsPaused) {
    Starter()->StartNewSinglePlayerGame(0, GameSession::Difficulty::Medium);
    ASSERT_TRUE(StepUntil(State::Playing, "E1M0"));
    const LevelManager* level = LevelManager::instance();
    const float before = level->GameTimeSinceLevelStart();
    GameTime::Pause(true);
    // Ten seconds' worth of frames, so a clock that still ran while paused would be far off the
    // value read before.
    Step(600);
    EXPECT_FLOAT_EQ(level->GameTimeSinceLevelStart(), before);
    GameTime::Pause(false);
    Step(60);
    // Sixty frames add one second; the tolerance of 0.05 s is three frames.
    EXPECT_NEAR(level->GameTimeSinceLevelStart(), before + 1.0f, 0.05f);
}

// Each level brings its own quality controller; the device's screen is the one the first of them saw, however far
// a level reduced it, and a split-screen load runs a level lower while the level clears.
TEST_F(CampaignRoadTest, TheNativeScreenHoldsAcrossLevelLoadsAndSplitScreenClearsALevelLower) {
    // The sizes expected below are derived from this screen, so the test stops at once if it
    // starts from another.
    ASSERT_EQ(Engine::Screen::width(), 1920);
    ASSERT_EQ(Engine::Screen::height(), 1080);
    struct Load {
        const char* level;
        bool coop;
        const char* clearedAt;  // the resolution the clearing sets, when it changes the level
    } loads[] = {{"E1M0", false, nullptr}, {"E1M1", false, nullptr}, {"E1M2", true, "New screen res: 1440x810"}};
    for (const Load& load : loads) {
        SCOPED_TRACE(load.level);
        log().Clear();
        // The test doesn't go back to the title between passes. The second and third loads
        // therefore start on a screen already reduced to 1280x720, which a newly woken quality
        // controller must not take for the native one.
        StartNewGameAt(load.level, load.coop);
        ASSERT_TRUE(StepUntil(State::Playing, load.level, 900));
        EXPECT_EQ(QualityController::nativeScreenWidth(), 1920);
        EXPECT_EQ(QualityController::nativeScreenHeight(), 1080);
        // The level's own start picks the stored setting again: 720 lines from the native screen.
        EXPECT_EQ(Engine::Screen::width(), 1280);
        EXPECT_EQ(Engine::Screen::height(), 720);
        // The clearing's resolution is three quarters of the native screen: 1920 * 0.75 = 1440 and
        // 1080 * 0.75 = 810. It shows in the log alone, as the level's start has replaced it by
        // now.
        if (load.clearedAt) {
            EXPECT_EQ(LinesContaining(load.clearedAt, Engine::LogLevel::Log), 1);
        }
        // Three quarters of 1280x720 is 960x540, the size that would be logged if the reduced
        // screen had been taken as the native one.
        EXPECT_EQ(LinesContaining("New screen res: 960x540", Engine::LogLevel::Log), 0);
    }
}

}  // namespace
