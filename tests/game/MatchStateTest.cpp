// The match state machine on the sample scenes: the timing of its states, the continue buttons and the advert
// between levels, a duplicate controller, the level-start report and a level reached through a cutscene.
#include <memory>
#include <vector>

#include "engine/platform/Device.h"
#include "framework/SaveGameManager.h"
#include "game/Door.h"
#include "game/EndOfLevelController.h"
#include "game/KVDialogSystem.h"
#include "game/LevelManager.h"
#include "hud/HUD.h"
#include "menus/DialogController.h"
#include "menus/Menu.h"
#include "player/Player.h"
#include "player/PlayerInventory.h"
#include "player/PlayerManager.h"
#include "player/Weapon.h"
#include "engine/platform/AndroidJava.h"
#include "engine/platform/PublisherKit.h"
#include "services/Ads.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

using State = GameController::State;

TEST(LevelStartReport, OnlyAnENameWithANumberFromItsFourthCharacterParses) {
    struct Case {
        const char* name;
        bool parses;
        int number;
    };
    // The number is read from index 3 to the end and has to be digits throughout, so "E1M1b" fails
    // on its last character. "MP01" has a digit at index 3 as well, so its first letters must be
    // what rules it out.
    const Case cases[] = {{"E1M1", true, 1}, {"E1M12", true, 12}, {"E1M", false, 0}, {"E1", false, 0},
                          {"E", false, 0},   {"E1Mx", false, 0},   {"E1M1b", false, 0}, {"MP01", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int number = 0;
        EXPECT_EQ(GameController::ParseLevelNumber(c.name, number), c.parses);
        // The output is compared after a successful parse only; what a failed one leaves in number
        // is left open here.
        if (c.parses) {
            EXPECT_EQ(number, c.number);
        }
    }
}

TEST(LevelStartReport, TheRoomKindNamesNoRoomAListedRoomAndAHiddenOne) {
    EXPECT_EQ(GameController::RoomKind(false, false), "Bot");
    // Without a room the second argument has no effect, so both of its values are tried with false
    // in front.
    EXPECT_EQ(GameController::RoomKind(false, true), "Bot");
    EXPECT_EQ(GameController::RoomKind(true, true), "Automatch");
    EXPECT_EQ(GameController::RoomKind(true, false), "Invite");
}

class LevelStartReportTest : public GameFlowTest {};

TEST_F(LevelStartReportTest, EachNameSendsItsKitEventOrNone) {
    struct Case {
        const char* name;
        std::vector<KitEvent> sent;
    };
    // The episode digit stays out of the event: "E2M10" reports 10. A name that does not parse
    // reports nothing at all, not a level 0. "MP01" carries the kind that RoomKind gives when
    // there is no room.
    const Case cases[] = {
        {"E1M2", {{"Level Started", 2}}},
        {"E2M10", {{"Level Started", 10}}},
        {"E1Mx", {}},
        {"E1", {}},
        {"MP01", {{"Multiplayer Started", 0, "Bot"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole event list is compared below, so a case must not start with events left over
        // from the one before.
        Restart();
        GameController::ReportLevelStart(c.name);
        EXPECT_EQ(KitEvents(), c.sent);
    }
}

class MatchStateTest : public CampaignRoadTest {
protected:
    void StartCampaign(bool coop = false) {
        StartNewGameAt("E1M1", coop);
        // ASSERT_TRUE returns from this helper only, which is why it is void; a test that calls it
        // goes on to its next line after a failure.
        ASSERT_TRUE(StepUntil(State::Playing, "E1M1"));
    }

    // Frames until the condition holds, or -1.
    template <class Condition>
    int FramesUntil(Condition condition, int limit = 1200) {
        // The condition is tested before the first step, so one that already holds gives 0. The
        // limit is inclusive: 1200 frames are 20 s at 60 frames a second.
        for (int frames = 0; frames <= limit; ++frames) {
            if (condition()) return frames;
            Step();
        }
        // A timeout would pass an upper bound on its own, so callers also check a lower bound,
        // which -1 fails.
        return -1;
    }

    // The episode's entry for a scene, as an index into its list (the list's end when it has none).
    static std::size_t EntryOf(const std::string& scene) {
        const auto& levels = LevelMetadata::instance()->episodes.front().levels;
        std::size_t at = 0;
        // The order of the tests matters: the index is checked before the entry is read, and an
        // empty entry is passed over before its name is read.
        while (at < levels.size() && !(levels[at] && levels[at]->sceneName == scene))
            ++at;
        return at;
    }

    // The sample episode with a cutscene entry "E1C1" between E1M1 and E1M2.
    static std::shared_ptr<LevelMetadata::LevelDetails> InsertCutsceneAfterFirstLevel() {
        // The game reads this same metadata object, so the edit changes the level order it
        // follows. Both callers insert the entry before they start the campaign.
        auto* metadata = const_cast<LevelMetadata*>(LevelMetadata::instance());
        auto cutscene = std::make_shared<LevelMetadata::LevelDetails>();
        cutscene->sceneName = "E1C1";
        cutscene->isCutscene = true;
        auto& levels = metadata->episodes.front().levels;
        // With E1M1 at index 0 the cutscene goes to index 1 and E1M2 moves to 2. E1M1 has to be in
        // the list: for a missing scene EntryOf gives the size, and one more than that is no valid
        // place to insert.
        levels.insert(levels.begin() + static_cast<std::ptrdiff_t>(EntryOf("E1M1") + 1), cutscene);
        // The caller shares the entry that the list holds, so passing it to Save names the very
        // level the game knows.
        return cutscene;
    }

    // Through the exit and the end-of-level screens into the next level's Starting state.
    void FinishFirstLevel() {
        // The level ends here by putting the players at its exit, not by a call to EndLevel. In
        // co-op both are moved.
        for (Player* player : PlayerManager::instance()->GetLocalPlayers()) {
            GiveBody(player->sceneObject());
            player->transform()->position({0, 0, 29});
        }
        // The scores still belong to E1M1, while Starting is awaited in E1M2, so the second wait
        // spans the scene load.
        ASSERT_TRUE(StepUntil(State::DisplayScores, "E1M1"));
        // Each screen moves on by itself once its rank icon is in; in the next level each offers its continue
        // button once its loading element has gone.
        ASSERT_TRUE(StepUntil(State::Starting, "E1M2"));
        // The result starts as true and one manager without its button turns it false, so in co-op
        // both screens must be ready.
        const auto offered = [] {
            bool all = true;
            MenuManagerFactory::instance()->ForEachMenuManager(
                [&all](MenuManager& manager) { all &= manager.endOfLevelController->isShowingContinueButton(); });
            return all;
        };
        // The wait ends early once the buttons are there and gives up after 60 frames, one second.
        // The assertion after it tells the two outcomes apart.
        for (int i = 0; i < 60 && !offered(); ++i) Step();
        ASSERT_TRUE(offered());
    }
};

TEST_F(MatchStateTest, EachStageTakesTheTimeItsRoutinesWait) {
    StartCampaign();
    Door* entrance = LevelManager::GetDoorWithTag("Entrance");
    struct Stage {
        const char* name;
        // Plain function pointers take only lambdas without captures, so the table's lambdas look
        // up the door and the controller themselves instead of using the local entrance.
        void (*begin)();
        bool (*reached)();
        int minFrames;  // 1/60 s each
        int maxFrames;
    };
    // The ride's 3 s and 2 s are 180 + 120 = 300 frames, with up to 4 more allowed for the steps
    // between the waits. The end comes last because it takes the match out of play.
    const Stage stages[] = {
        {"restart: the entrance opens at once", [] { GameController::instance()->RestartLevel(); },
         [] { return LevelManager::GetDoorWithTag("Entrance")->isOpen(); }, 1, 3},
        {"end: the exit ride of 3 s and 2 s, then the scores", [] { GameController::instance()->EndLevel(); },
         [] { return GameController::instance()->state() == State::DisplayScores; }, 300, 304},
    };
    // If the ride in were still running, its own opening of the door could be taken for the one
    // the restart causes.
    ASSERT_GE(FramesUntil([&] { return entrance->isOpen(); }), 0) << "the ride in ends first";
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name);
        // The door stands open after the wait above. Left so, it would meet the restart's
        // condition at 0 frames, below that stage's minimum of 1.
        LevelManager::GetDoorWithTag("Entrance")->Close();
        stage.begin();
        const int frames = FramesUntil(stage.reached);
        EXPECT_GE(frames, stage.minFrames);
        EXPECT_LE(frames, stage.maxFrames);
    }
}

TEST_F(MatchStateTest, TheRideInOpensTheEntranceAfterTheIntroLine) {
    StartNewGameAt("E1M1");
    ASSERT_TRUE(StepUntil(State::Playing, "E1M1", 600, false));
    Door* entrance = LevelManager::GetDoorWithTag("Entrance");
    // Counting starts on the frame that play begins. The three waits add up to 3 s, or 180 frames,
    // and the window leaves a little room on both sides for where the count starts and stops.
    const int frames = FramesUntil([&] { return entrance->isOpen(); });
    EXPECT_GE(frames, 179) << "2 s + 0.5 s + 0.5 s";
    EXPECT_LE(frames, 182);
    const Player* player = PlayerManager::instance()->GetLocalPlayer(0);
    ASSERT_NE(player->playerHUD.get(), nullptr);
    const KVDialogSystem* box = player->playerHUD->dialogSystem.get();
    // This has to be read on the frame the door opens, before the loop below steps on and the
    // static gives way to the speaker. That change has 90 frames, 1.5 s, to happen.
    EXPECT_EQ(box->currentCharacter(), KVDialogSystem::Character::Noise) << "the intro line's static comes first";
    for (int i = 0; i < 90 && box->currentCharacter() != KVDialogSystem::Character::Agent; ++i) Step();
    EXPECT_EQ(box->currentCharacter(), KVDialogSystem::Character::Agent) << "E1M1's intro line is said by its character";
}

TEST_F(MatchStateTest, ALevelStartSendsPlayThenItsNumberToTheKitOncePerStart) {
    StartCampaign();
    // The comparison covers order and length too, so an extra event or a swapped pair fails.
    const std::vector<KitEvent> start{{"play"}, {"Level Started", 1}};
    EXPECT_EQ(KitEvents(), start);
    GameController::instance()->RestartLevel();
    ASSERT_TRUE(StepUntil(State::Playing, "E1M1"));
    std::vector<KitEvent> twice = start;
    // The copy is taken from start, not from twice itself, because growing a vector while
    // inserting its own range would invalidate the iterators. The result is play, 1, play, 1.
    twice.insert(twice.end(), start.begin(), start.end());
    EXPECT_EQ(KitEvents(), twice) << "a restart starts the level again";
}

TEST_F(MatchStateTest, CoopPlayersEachPressContinueAndTheFirstWaitsForTheOther) {
    StartCampaign(true);
    FinishFirstLevel();
    MenuManager* first = Manager(0);
    MenuManager* second = Manager(1);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->endOfLevelController->isShowingContinueButton());
    ASSERT_TRUE(second->endOfLevelController->isShowingContinueButton());
    first->endOfLevelController->ContinuePressed();
    // Half a second is 30 frames, so 40 see the fade through. They also show that one press alone
    // does not begin play.
    Step(40);  // the waiting message comes over a blurred still, half a second of fade
    EXPECT_EQ(State(), State::Starting);
    EXPECT_TRUE(first->dialogController->Shown());
    EXPECT_EQ(first->dialogController->dialogText(), "UI_WAITING_FOR_PLAYERS");
    EXPECT_EQ(first->dialogController->dialogType(), DialogController::DialogType::None);
    second->endOfLevelController->ContinuePressed();
    // The limit of 3 frames is the point: after the last press nothing else may hold the level in
    // Starting, as the advert does for a single player.
    ASSERT_TRUE(StepUntil(State::Playing, "E1M2", 3, false)) << "no advert in co-op";
}

TEST_F(MatchStateTest, FinishingTheFirstLevelAsksTheKitForAReviewOnce) {
    auto reviews = [] {
        int count = 0;
        // The call list takes in other Java calls as well, so class and method must both match; a
        // match adds 1 and anything else 0.
        for (const Engine::JavaCall& call : Engine::AndroidJava::calls())
            count += call.className == Engine::PublisherKit::ClassName && call.method == "requestReview";
        return count;
    };
    StartCampaign();
    // Starting the level must not ask, so the one request counted later belongs to finishing it.
    EXPECT_EQ(reviews(), 0);
    FinishFirstLevel();
    EXPECT_EQ(reviews(), 1) << "E1M1's end asks for a review, once for its one screen";
}

TEST_F(MatchStateTest, ASinglePlayerWaitsForTheAdvertBeforePlay) {
    // The advert component rides on the start-up scene's persistent services object; the title alone has none.
    Engine::SceneObject* services = Engine::SceneObject::Create("Services");
    // Two scenes are loaded after this, E1M1 and E1M2, and the component has to be there still
    // when continue is pressed in the second.
    Engine::Object::DontDestroyOnLoad(services);
    services->AddComponent<Ads>();
    StartCampaign();
    FinishFirstLevel();
    Manager(0)->endOfLevelController->ContinuePressed();
    // Without an advert play would begin within a few frames of the press, so still being in
    // Starting after 30 shows a real hold.
    Step(30);
    EXPECT_EQ(State(), State::Starting) << "held while the advert shows";
    EXPECT_TRUE(Ads::isAdShowing());
    ASSERT_TRUE(Engine::PublisherKit::current()->FireAdCompleted()) << "the single-player game asked the kit for one";
    ASSERT_TRUE(StepUntil(State::Playing, "E1M2", 5, false));
}

TEST_F(MatchStateTest, GoingToTheBackgroundOpensThePauseMenuOfEveryPlayerWithoutOne) {
    StartCampaign(true);
    MenuManager* first = Manager(0);
    MenuManager* second = Manager(1);
    // The first player gets a menu before the game goes to the background, so the two players
    // cover both cases in one pass.
    first->Show(first->scoreMenu.get(), {MenuManager::MenuChangeOption::DoNotFadeInBlur});
    Engine::PlayerActivity::MoveToBack();  // the phone's home key: the platform pauses the game
    Step(40);  // the pause menu comes over a blurred still
    EXPECT_EQ(first->currentMenu(), first->scoreMenu.get()) << "a player in a menu keeps it";
    EXPECT_EQ(second->currentMenu(), second->pauseMenu.get());
    // The menu is closed before the return, so that one open afterwards could only have been
    // opened by coming back.
    second->Hide();
    Engine::PlayerActivity::ReturnToFront();
    Step();
    EXPECT_FALSE(second->isOpen()) << "coming back does nothing";
}

TEST_F(MatchStateTest, AMapVoteResultOutsideTheScoresIsRefused) {
    StartCampaign();
    // The result arrives during play, before there are scores. It costs one logged error and the
    // state stays as it was.
    GameController::instance()->OnMapVotingResults(1);
    EXPECT_EQ(LinesContaining("Received results from a map vote but not in display scores?", Engine::LogLevel::Error),
              1);
    EXPECT_EQ(State(), State::Playing);
}

TEST_F(MatchStateTest, ADuplicateControllerDrivesNothingAndGoes) {
    StartCampaign();
    GameController* registered = GameController::instance();
    Engine::SceneObject* extra = Engine::SceneObject::Create("Extra");
    GameController* duplicate = extra->AddComponent<GameController>();
    // This is checked before a frame has run: the duplicate is recognised while it is being added
    // and never gets a state machine.
    EXPECT_EQ(duplicate->stateMachine, nullptr);
    // The duplicate and its object are gone after these frames, so its pointer must not be used
    // from here on.
    Step(2);
    EXPECT_EQ(GameController::instance(), registered);
    EXPECT_EQ(State(), State::Playing);
    EXPECT_EQ(Engine::SceneObject::Find("Extra"), nullptr);
}

TEST_F(MatchStateTest, ALevelReachedThroughACutsceneKeepsWhatThePlayersCarried) {
    const auto cutscene = InsertCutsceneAfterFirstLevel();
    StartCampaign();
    Player* player = PlayerManager::instance()->GetLocalPlayer(0);
    Weapon* shotgun = player->inventory->selectableWeapons[1].get();
    shotgun->isHeld = true;
    shotgun->ammoCount = 12;
    SaveGameManager::instance()->Save(cutscene);  // what the level before the cutscene saves

    Starter()->LoadLevel("E1M2");  // the cutscene's end loads the level after it
    ASSERT_TRUE(StepUntil(State::Playing, "E1M2"));
    // The player is fetched again, since the earlier player and shotgun pointers belong to the
    // level that was left. What they carried can arrive only through the save.
    const Player* arrived = PlayerManager::instance()->GetLocalPlayer(0);
    ASSERT_NE(arrived, nullptr);
    const Weapon* carried = arrived->inventory->selectableWeapons[1].get();
    EXPECT_TRUE(carried->isHeld);
    EXPECT_EQ(carried->ammoCount, 12);
    // The save was made for E1C1; arriving in E1M2 moves it on to that level.
    EXPECT_EQ(SaveGameManager::instance()->currentSingleplayerSave()->currentLevel, "E1M2");
}

}  // namespace

namespace {

TEST_F(MatchStateTest, AMatchFromARunningCampaignAsksAboutUnsavedProgress) {
    const auto map = LevelMetadata::instance()->GetMultiplayerDetails("MP01");
    ASSERT_NE(map, nullptr);
    // The 3 is the number of bots, checked once the match runs. The map is dereferenced here,
    // hence the null check before it.
    auto startMatch = [&map] {
        Starter()->StartNewMultiplayerGame(GameSession::Connectivity::Offline, GameSession::GameMode::Multiplayer,
                                           GameSession::MultiplayerMode::Deathmatch, 1, 3, 15, *map);
    };
    StartCampaign();
    startMatch();
    Step(40);  // the question comes over a blurred still of the level
    DialogController* dialog = Manager(0)->dialogController.get();
    ASSERT_TRUE(dialog->Shown());
    EXPECT_EQ(dialog->dialogText(), "UI_UNSAVED_PROGRESS");
    dialog->BackPressed();
    Step(5);
    EXPECT_EQ(GameSession::instance()->gameMode, GameSession::GameMode::SinglePlayer) << "Back changes nothing";
    EXPECT_EQ(Scene(), "E1M1");

    startMatch();
    // Two fades of half a second run one after the other, 60 frames in all, so the 40 used for the
    // first question would be too few here.
    Step(70);  // the first question's still fades away, then this one's fades in
    dialog->OkPressed();
    ASSERT_TRUE(StepUntil(State::Playing, "MP01"));
    EXPECT_EQ(GameSession::instance()->numBots, 3);

    // The dialog is put away and the log emptied so that the checks below see only what the third
    // call does; the accepted start may have logged the same line.
    dialog->HideDialog();
    log().Clear();
    startMatch();  // from a running match: at once, no question
    EXPECT_FALSE(dialog->Shown());
    EXPECT_EQ(LinesContaining("Starting multiplayer game Multiplayer", Engine::LogLevel::Log), 1);
}

}  // namespace

namespace {

TEST_F(MatchStateTest, ALevelBeforeACutsceneSkipsTheScreensAndSavesTheCutscene) {
    const auto cutscene = InsertCutsceneAfterFirstLevel();
    // The scene must be known by name for the load to succeed; a single object is enough content.
    Engine::SceneManager::Register("E1C1", [] { Engine::SceneObject::Create("Shot"); });
    StartCampaign(true);
    GameController::instance()->EndLevel();
    // The limit of 120 frames is shorter than the 300 that an ordinary end takes to reach its
    // scores, so the full exit ride is not waited out either.
    for (int i = 0; i < 120 && Scene() != "E1C1"; ++i) {
        Step();
        // The controller can be gone once the scene changes, so the state is read only while there
        // is one.
        if (GameController::hasInstance()) {
            EXPECT_NE(State(), State::DisplayScores) << "no end-of-level screens before a cutscene";
        }
    }
    ASSERT_EQ(Scene(), "E1C1");
    EXPECT_EQ(MenuManagerFactory::instance()->Count(), 1) << "only the first player's loading screen";
    // Co-op progress goes to the multiplayer save, and the level stored is the cutscene, so that
    // continuing would begin with it.
    const auto save = SaveGameManager::instance()->currentMultiplayerSave();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->currentLevel, "E1C1");
    EXPECT_EQ(LinesContaining("Finished the game on Medium difficulty", Engine::LogLevel::Log), 1);
}

TEST_F(MatchStateTest, ANextLevelThatCannotLoadReturnsToTheTitle) {
    LevelMetadata* metadata = const_cast<LevelMetadata*>(LevelMetadata::instance());
    // The entry after E1M1 is renamed before the campaign starts. at() throws if there is none,
    // where an index would read past the list.
    metadata->episodes.front().levels.at(EntryOf("E1M1") + 1)->sceneName = "E1M9";  // no such scene
    StartCampaign();
    GameController::instance()->EndLevel();
    ASSERT_TRUE(StepUntil(State::DisplayScores, "E1M1"));
    // Both conditions are needed: the title's name alone does not show that its loading is over.
    for (int i = 0; i < 300 && (Scene() != "MainMenu" || Starter()->isLoading); ++i) Step();
    EXPECT_EQ(Scene(), "MainMenu");
    EXPECT_EQ(LinesContaining("The next level E1M9 could not be loaded", Engine::LogLevel::Error), 1);
}

}  // namespace
