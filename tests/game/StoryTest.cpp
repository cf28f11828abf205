// The story around the levels: the end-of-level screen's rank and time, the screen and its continue button on the
// game's own menus, and the HUD's dialog box: how long its lines stay and the two presses that end a skippable one.
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiPanel.h"
#include "engine/gui/GuiScrollList.h"
#include "engine/gui/GuiText.h"
#include "engine/input/GamepadDevices.h"
#include "engine/platform/GameWindow.h"
#include "framework/Routine.h"
#include "game/EndOfLevelController.h"
#include "game/KVDialogSystem.h"
#include "game/LevelManager.h"
#include "game/ScoreController.h"
#include "game/Tutorial.h"
#include "hud/Language.h"
#include "framework/SaveGameManager.h"
#include "game/GameSession.h"
#include "hud/HUD.h"
#include "hud/TypingText.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

using State = GameController::State;
using Character = KVDialogSystem::Character;

TEST(EndOfLevelRankTest, ARatioEarnsTheFirstIconWhoseThresholdItReaches) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* label;
        float ratio;
        int icons;
        int rank;
    };
    const Case cases[] = {
        {"a perfect level", 1.0f, 5, 0},
        {"above perfect (two players, secrets)", 1.4f, 5, 0},
        {"the second threshold", 0.9f, 5, 1},
        {"between thresholds", 0.85f, 5, 2},
        {"exactly the lowest ratio", 0.7f, 5, 3},
        {"just below the lowest ratio", 0.69f, 5, 4},
        {"nothing killed", 0.0f, 5, 4},
        {"no enemies, no secrets, nothing done (0/0)", nan, 5, 4},
        {"something done in a level of nothing (x/0)", inf, 5, 0},
        {"two icons: the threshold is 0/0", 1.0f, 2, 1},
        {"one icon", 1.0f, 1, 0},
        {"no icons", 1.0f, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(EndOfLevelController::ChooseRankIcon(c.ratio, c.icons, 0.7f), c.rank);
    }
}

TEST(EndOfLevelRankTest, ThePlayTimeReadsWholeMinutesAndTwoDigitSeconds) {
    const std::pair<float, const char*> cases[] = {
        {59.9f, "0:59"}, {600.0f, "10:00"}, {125.7f, "2:05"}, {0.0f, "0:00"}, {3599.0f, "59:59"}, {-1.0f, "0:00"}};
    for (const auto& [seconds, text] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(EndOfLevelController::FormatLevelTime(seconds), text);
    }
}

class EndOfLevelScreenTest : public CampaignRoadTest {
protected:
    void StartFirstLevel(bool coop) {
        StartNewGameAt("E1M1", coop, GameSession::Difficulty::Medium);
        ASSERT_TRUE(StepUntil(State::Playing, "E1M1"));
    }
    // E1M1 ended with `kills` scored for each local player, on to its screens.
    void EndFirstLevel(int kills) {
        for (Player* player : PlayerManager::instance()->GetLocalPlayers()) {
            const auto score = ScoreController::instance()->GetScore(player->playerInfo);
            ASSERT_NE(score, nullptr);
            score->enemiesKilled = kills;
            score->maxCombo = 3;
        }
        GameController::instance()->EndLevel();
        ASSERT_TRUE(StepUntil(State::DisplayScores, "E1M1"));
        // The state's routine shows the screen at its first step.
        const EndOfLevelController* screen = Manager(0)->endOfLevelController.get();
        for (int i = 0; i < 10 && screen->lastShown().rank < 0; ++i) Step();
    }
    // Half the level's enemies and secrets killed by each player: the top icon in co-op only.
    void HalfTheLevelEach(bool coop) {
        StartFirstLevel(coop);
        const LevelManager* level = LevelManager::instance();
        ASSERT_GT(level->enemiesInLevel, 1);
        const int whole = level->enemiesInLevel + level->secretsInLevel;
        const int half = (whole + 1) / 2;
        EndFirstLevel(half);
        const EndOfLevelController* screen = Manager(0)->endOfLevelController.get();
        EXPECT_FLOAT_EQ(screen->lastShown().ratio,
                        static_cast<float>((coop ? 2 : 1) * half) / static_cast<float>(whole));
        EXPECT_EQ(screen->lastShown().rank == 0, coop) << "rank " << screen->lastShown().rank << " kills "
                                                         << screen->lastShown().kills << "/" << screen->lastShown().enemies
                                                         << " secrets " << screen->lastShown().secretsTotal;
    }

};

// The screen fills its texts on the manager's menu, brings the earned icon in and lets the match load the next
// level by itself; the continue button then takes the player's Cross through the menu.
TEST_F(EndOfLevelScreenTest, TheScreenShowsTheResultsAndItsContinueButtonTakesThePad) {
    const Engine::GamepadDeviceId pad = Engine::GamepadDevices::QueueAttach("Wireless Controller");
    StartFirstLevel(false);
    EndFirstLevel(0);
    EndOfLevelController* screen = Manager(0)->endOfLevelController.get();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->ratingIcons.size(), 5u) << "the screen's icons are set in the menu manager's template";
    ASSERT_TRUE(StepUntil(State::LoadingNextLevel, "E1M1", 300, false)) << "the screen moves on once its icon is in";
    EXPECT_EQ(Manager(0)->currentMenu(), screen->_endOfLevelMenu.get());

    const LevelManager* level = LevelManager::instance();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(screen->enemiesKilled.count->text(), "0");
    EXPECT_EQ(screen->enemiesKilled.total->text(), "/" + std::to_string(level->enemiesInLevel));
    EXPECT_EQ(screen->secretsFound.total->text(), "/" + std::to_string(level->secretsInLevel));
    EXPECT_EQ(screen->maxComboCount->text(), "3x");
    EXPECT_EQ(screen->_levelTime->text(), EndOfLevelController::FormatLevelTime(level->GameTimeSinceLevelStart()));
    const int last = static_cast<int>(screen->ratingIcons.size()) - 1;
    EXPECT_EQ(screen->lastShown().rank, last) << "nothing killed earns the last icon";
    for (int i = 0; i <= last; ++i)
        EXPECT_EQ(screen->ratingIcons[i]->BroughtIn, i == last) << "only the earned icon comes in: " << i;
    EXPECT_FALSE(screen->_continueButton->sceneObject()->activeSelf()) << "no continue while the next level loads";

    ASSERT_TRUE(StepUntil(State::Starting, "E1M2", 600, false));
    for (int i = 0; i < 120 && !screen->isShowingContinueButton(); ++i) Step();
    ASSERT_TRUE(screen->isShowingContinueButton());
    Step(30);  // the button's own bring-in
    EXPECT_EQ(screen->_endOfLevelMenu->selectedItem(), screen->_continueButton.get()) << "Cross presses it at once";
    Engine::GamepadDevices::QueueButton(pad, Engine::GamepadDeviceButton::Action1, true);
    Step();
    Engine::GamepadDevices::QueueButton(pad, Engine::GamepadDeviceButton::Action1, false);
    ASSERT_TRUE(StepUntil(State::Playing, "E1M2", 60, false)) << "the pad's press reached the match controller";
    EXPECT_FALSE(screen->isShowingContinueButton());
}

// With two local players each kill counts for both in the ratio: each reaches the top icon with half the level's
// enemies, which alone earns far less.
// A screen without rank icons has nothing to bring in: the match still moves on once the screen is up.
TEST_F(EndOfLevelScreenTest, AScreenWithoutIconsStillLetsTheNextLevelLoad) {
    StartFirstLevel(false);
    EndOfLevelController* screen = Manager(0)->endOfLevelController.get();
    screen->ratingIcons.clear();
    EndFirstLevel(0);
    EXPECT_EQ(screen->lastShown().rank, -1);
    EXPECT_TRUE(StepUntil(State::Starting, "E1M2", 600, false));
}

// Whether a text of the screen reaches the player's eyes: its object active, the text enabled, and no panel on it or
// above it faded out (the fade the toolkit's panels give what they hold).
bool Drawn(const Engine::GuiText* text) {
    if (!text || !text->isActiveAndEnabled()) return false;
    float alpha = 1;
    for (const Engine::Transform* t = text->transform(); t; t = t->parent())
        if (const auto* panel = t->sceneObject()->GetComponent<Engine::GuiPanel>()) alpha *= panel->alpha();
    return alpha > 0;
}

// "Loading..." shows while the next level loads and at no other time: not beside the continue button once it is
// offered, nor when the screen fades away after the press, and again on the next level's screen.
TEST_F(EndOfLevelScreenTest, TheLoadingTextShowsOnlyWhileTheNextLevelLoads) {
    // The tutorial's screen, then E1M1's (E1M2's next is a cutscene, which shows no screen).
    StartNewGameAt("E1M0", false, GameSession::Difficulty::Medium);
    ASSERT_TRUE(StepUntil(State::Playing, "E1M0"));
    GameController::instance()->EndLevel();
    ASSERT_TRUE(StepUntil(State::DisplayScores, "E1M0"));
    EndOfLevelController* screen = Manager(0)->endOfLevelController.get();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->_loadingElement.get(), nullptr);
    const auto* loading = screen->_loadingElement->GetComponent<Engine::GuiText>();
    const auto* next = screen->_continueButton->GetComponent<Engine::GuiText>();
    ASSERT_NE(loading, nullptr) << "the loading element is the text itself in the menu manager's template";
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(StepUntil(State::LoadingNextLevel, "E1M0", 300, false));
    EXPECT_TRUE(Drawn(loading)) << "the next level is loading";
    EXPECT_FALSE(Drawn(next));

    ASSERT_TRUE(StepUntil(State::Starting, "E1M1", 600, false));
    for (int i = 0; i < 120 && !screen->isShowingContinueButton(); ++i) Step();
    ASSERT_TRUE(screen->isShowingContinueButton());
    Step(30);  // the button's own bring-in
    EXPECT_FALSE(Drawn(loading)) << "the level is loaded: the continue button takes its place";
    EXPECT_TRUE(Drawn(next));

    Menu* menu = screen->_endOfLevelMenu.get();
    screen->ContinuePressed();
    int frames = 0;
    for (; frames < 120 && menu->sceneObject()->activeSelf(); ++frames) {
        EXPECT_FALSE(Drawn(loading)) << "the screen going away, frame " << frames;
        Step();
    }
    EXPECT_FALSE(menu->sceneObject()->activeSelf()) << "the screen went away";
    EXPECT_GT(frames, 1) << "the screen fades out over frames";
    ASSERT_TRUE(StepUntil(State::Playing, "E1M1", 60, false));

    GameController::instance()->EndLevel();
    ASSERT_TRUE(StepUntil(State::DisplayScores, "E1M1"));
    ASSERT_TRUE(StepUntil(State::LoadingNextLevel, "E1M1", 300, false));
    EndOfLevelController* again = Manager(0)->endOfLevelController.get();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(Drawn(again->_loadingElement->GetComponent<Engine::GuiText>())) << "the next level's screen";
    EXPECT_FALSE(Drawn(again->_continueButton->GetComponent<Engine::GuiText>()));
}

TEST_F(EndOfLevelScreenTest, TwoPlayersCountEachKillTwice) { HalfTheLevelEach(true); }
TEST_F(EndOfLevelScreenTest, OnePlayerWithHalfTheLevelEarnsLess) { HalfTheLevelEach(false); }

class DialogBoxTest : public CampaignRoadTest {
protected:
    void SetUp() override {
        CampaignRoadTest::SetUp();
        // Away from the title, whose menus would take the pad's presses too.
        Engine::SceneManager::LoadScene("Transition");
        Step();
        const Engine::SceneObject* hudTemplate = Engine::SceneFile::LoadTemplate("HUD/HUD");
        ASSERT_NE(hudTemplate, nullptr);
        hud = Engine::Instantiate(hudTemplate)->GetComponent<HUD>();
        ASSERT_NE(hud, nullptr);
        Step(2);
        box = hud->dialogSystem.get();
        ASSERT_NE(box, nullptr) << "the HUD's template makes its dialog box";
        ASSERT_NE(box->_panel.get(), nullptr);
        ASSERT_NE(box->_text.get(), nullptr);
        pad = Engine::GamepadDevices::QueueAttach("Wireless Controller");
        Step();
    }
    void PressCross() {
        Engine::GamepadDevices::QueueButton(pad, Engine::GamepadDeviceButton::Action1, true);
        Step();
        Engine::GamepadDevices::QueueButton(pad, Engine::GamepadDeviceButton::Action1, false);
        Step();
    }
    // Frames until the condition holds, or -1 after `limit`.
    template <class F>
    int FramesUntil(F done, int limit = 1200) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            Step();
        }
        return -1;
    }
    bool Typing() const { return box->_text->isTyping(); }

    HUD* hud = nullptr;
    KVDialogSystem* box = nullptr;
    Engine::GamepadDeviceId pad{};
};

// Without input a line stays its lingering time after its typing; a one-off line 3 s more before the box closes.
TEST_F(DialogBoxTest, ALineWithoutInputStaysItsLingerTimeAndAOneOffThreeSecondsMore) {
    const int linger = static_cast<int>(std::lround(box->_scrollAfterTypingTime * 60));
    struct Case {
        const char* label;
        bool oneOff;
        int frames;  // from the typing's end until the line is done (the box closed for a one-off)
    };
    const Case cases[] = {{"a line", false, linger}, {"a one-off line", true, linger + 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Engine::Coroutine line = c.oneOff ? box->SayOneOff("Hold the line", Character::Agent, false, false)
                                          : box->Say("Hold the line", Character::Agent);
        ASSERT_TRUE(static_cast<bool>(line));
        ASSERT_GE(FramesUntil([&] { return box->isOpen() && !box->isTransitioning() && Typing(); }), 0);
        ASSERT_GE(FramesUntil([&] { return !Typing(); }), 0);
        PressCross();  // no input allowed: the press changes nothing
        const int frames = 2 + FramesUntil([&] { return c.oneOff ? !box->isOpen() : line.isDone(); });
        EXPECT_NEAR(frames, c.frames, 3);
        EXPECT_EQ(box->isOpen(), !c.oneOff) << "a line leaves the box open, a one-off closes it";
        Step(30);  // the box's fade
        EXPECT_EQ(box->_text->Text(), c.oneOff ? std::string() : std::string("Hold the line"));
        box->Dismiss();
        Step(30);
    }
}

// A skippable line: the first press shows it whole, the box then waits with its marker for a second press, and a
// one-off closes right after that one.
TEST_F(DialogBoxTest, ASkippableLineTakesOnePressToShowAndASecondToClose) {
    const Engine::Coroutine line = box->SayOneOff("A long line that types for some time, letter by letter.",
                                                  Character::AI, false, true);
    ASSERT_GE(FramesUntil([&] { return Typing(); }), 0);
    Step(10);
    ASSERT_TRUE(Typing());
    PressCross();
    EXPECT_FALSE(Typing()) << "the press shows the whole line";
    ASSERT_NE(box->_waitingForInputObject.get(), nullptr);
    EXPECT_TRUE(box->_waitingForInputObject->activeSelf());
    EXPECT_TRUE(box->_finishedSound->isPlaying());
    Step(600);
    EXPECT_TRUE(box->isOpen()) << "no lingering ends a line that waits for the player";
    EXPECT_FALSE(line.isDone());
    PressCross();
    Step(2);
    EXPECT_FALSE(box->isOpen()) << "the second press closes the one-off";
    EXPECT_FALSE(box->_waitingForInputObject->activeSelf());
    Step(30);
    EXPECT_TRUE(line.isDone());
    EXPECT_EQ(box->currentCharacter(), Character::None) << "the faces leave with the box";
}

// A second one-off cuts the first off and plays in the same open box; the static lead-in holds the line a second.
TEST_F(DialogBoxTest, ANewLineCutsTheOldOneAndTheStaticLastsASecond) {
    const Engine::Coroutine first = box->SayOneOff("The first line", Character::AI, false, false);
    ASSERT_GE(FramesUntil([&] { return Typing(); }), 0);
    const Engine::Coroutine second = box->SayOneOff("The second line", Character::Agent, true, false);
    Step();
    EXPECT_TRUE(first.isDone()) << "cut off";
    EXPECT_TRUE(box->isOpen());
    EXPECT_EQ(box->currentCharacter(), Character::Noise) << "the static comes first";
    EXPECT_TRUE(box->_noiseSound->isPlaying());
    const int staticFrames = FramesUntil([&] { return box->currentCharacter() == Character::Agent; });
    EXPECT_NEAR(staticFrames, 60, 3);
    EXPECT_FALSE(box->_noiseSound->isPlaying());
    ASSERT_GE(FramesUntil([&] { return Typing(); }), 0);
    EXPECT_EQ(box->currentLine(), "The second line");
    ASSERT_GE(FramesUntil([&] { return second.isDone(); }), 0);
    EXPECT_FALSE(box->isOpen());
}

// A scene load ends the line in progress.
TEST_F(DialogBoxTest, ASceneLoadKillsTheLine) {
    Engine::Object::DontDestroyOnLoad(hud->sceneObject());
    const Engine::Coroutine line = box->SayOneOff("Cut by the load", Character::AI, false, true);
    ASSERT_GE(FramesUntil([&] { return Typing(); }), 0);
    Engine::SceneManager::LoadScene("Transition");
    Step(2);
    EXPECT_TRUE(line.isDone());
}

// A line longer than the box scrolls down after the caret as it types, so its last words come into view; the next
// line starts at the top again.
TEST_F(DialogBoxTest, ALineLongerThanTheBoxScrollsAfterItsCaretAndTheNextStartsAtTheTop) {
    Engine::GuiScrollList* list = box->_scrollList.get();
    ASSERT_NE(list, nullptr) << "the template's box holds its text in a scroll list";
    const Engine::Rect view = list->viewRect();
    auto caretInView = [&] {
        const Engine::Vector3 caret = list->transform()->InverseTransformPoint(box->_text->currentCaretPosition());
        return caret.y >= view.yMin() && caret.y <= view.yMax();
    };
    std::string longLine;
    for (int i = 0; i < 12; ++i) longLine += "Every room past the hall is held by troopers; take the left door. ";
    box->Say(longLine, Character::Agent);
    ASSERT_GE(FramesUntil([&] { return Typing(); }), 0);
    const Engine::GuiText* text = box->_text->sceneObject()->GetComponent<Engine::GuiText>();
    ASSERT_NE(text, nullptr);
    int framesOutOfView = 0;
    while (Typing()) {
        Step();
        framesOutOfView += !caretInView();
        ASSERT_LT(framesOutOfView, 60) << "the list keeps up with the caret";
    }
    Step(2);
    EXPECT_GT(text->lineCount(), 4) << "the line wraps to the box's width";
    EXPECT_GT(list->contentHeight(), list->viewableHeight);
    EXPECT_GT(list->scrollPosition(), 0.5f);
    EXPECT_TRUE(caretInView()) << "the line's end is in view";

    box->Say("A short line", Character::Agent);
    ASSERT_GE(FramesUntil([&] { return box->currentLine() == "A short line"; }), 0);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0);
    Step(2);
    EXPECT_TRUE(caretInView());
}

class TutorialTest : public CampaignRoadTest {
protected:
    using TutorialState = Tutorial::TutorialState;

    // A new single-player game at the tutorial level, as the level select starts one.
    void StartTutorial(bool withPad, const char* padName = "Wireless Controller") {
        if (withPad) pad = Engine::GamepadDevices::QueueAttach(padName);
        SaveGameManager::instance()->SelectSlot(false, 0);
        GameSession::instance()->SetupSessionForSinglePlayer(GameSession::Difficulty::Medium);
        Starter()->playingCoop = false;
        Starter()->LoadLevel("E1M0");
        ASSERT_TRUE(StepUntil(State::Playing, "E1M0"));
        tutorial = Engine::FindObjectOfType<Tutorial>();
        ASSERT_NE(tutorial, nullptr) << "the tutorial level holds its script";
        player = PlayerManager::instance()->GetLocalPlayer(0);
        ASSERT_NE(player, nullptr);
        box = player->playerHUD->dialogSystem.get();
        ASSERT_NE(box, nullptr);
    }
    void Send(const char* message) {
        tutorial->sceneObject()->SendMessage(message, Engine::Argument(player->sceneObject()),
                                             Engine::SendMessageOptions::DontRequireReceiver);
    }
    // Steps until the box types the key's line, at most `frames`.
    bool SaysWithin(const std::string& key, int frames = 240) {
        const std::string line = Language::Get(key);
        for (int i = 0; i < frames; ++i) {
            if (box->currentLine() == line && box->_text->isTyping()) return true;
            Step();
        }
        return false;
    }
    std::string Instruction() const {
        const Engine::GuiText* text = player->playerHUD->_instructionText.get();
        const Engine::GuiPanel* panel = player->playerHUD->_instructionPanel.get();
        if (!text || !panel || panel->lastTransition() != Engine::GuiTransitionKind::BringInForward) return "";
        return text->text();
    }

    Tutorial* tutorial = nullptr;
    Player* player = nullptr;
    KVDialogSystem* box = nullptr;
    Engine::GamepadDeviceId pad{};
};

// Each step starts only from the one before it; a message out of turn is ignored, and with a pad for player 0
// every line is the controller form.
TEST_F(TutorialTest, TheStepsComeInOrderAndMessagesOutOfTurnAreIgnored) {
    StartTutorial(true);
    EXPECT_TRUE(SaysWithin("DLG_TUT_CONTROLLER_MOVE")) << "the first step after the first wait";
    struct Case {
        const char* message;
        TutorialState state;  // afterwards
        const char* line;     // the step's line, or null when the message is ignored
    };
    const Case cases[] = {
        {"LookRoomExited", TutorialState::Walking, nullptr},
        {"PowerNodeReached", TutorialState::Walking, nullptr},
        {"LookRoomReached", TutorialState::Looking, "DLG_TUT_CONTROLLER_LOOK"},
        {"LookRoomReached", TutorialState::Looking, nullptr},
        {"PowerNodeReached", TutorialState::Looking, nullptr},
        {"LookRoomExited", TutorialState::Navigation, "DLG_TUT_FIND_NODE"},
        {"LookRoomReached", TutorialState::Navigation, nullptr},
        {"PowerNodeReached", TutorialState::PowerNode, "DLG_TUT_CONTROLLER_SHOOT_NODE_01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string before = box->currentLine();
        Send(c.message);
        EXPECT_EQ(tutorial->state(), c.state);
        if (c.line) {
            EXPECT_TRUE(SaysWithin(c.line));
        } else {
            Step(90);
            EXPECT_EQ(box->currentLine(), before) << "nothing new is said";
        }
    }
    EXPECT_TRUE(SaysWithin("DLG_TUT_CONTROLLER_SHOOT_NODE_02", 900)) << "the second line in the same box";
    for (int i = 0; i < 900 && Instruction().empty(); ++i) Step();
    EXPECT_EQ(Instruction(), Language::Get("TUT_SHOOTNODE"));
    EXPECT_FALSE(box->isOpen()) << "closed after the power-node lines";

    Send("ElevatorReached");
    Step(30);
    EXPECT_EQ(tutorial->state(), TutorialState::PowerNode) << "the elevator ends the tutorial where it stands";
    EXPECT_EQ(Instruction(), "");
}

// The alarm in the power-node step cuts its lines off for the escape line; destroying the node later starts the
// escape step again from its line.
TEST_F(TutorialTest, TheAlarmCutsThePowerNodeLinesForTheEscape) {
    StartTutorial(true);
    ASSERT_TRUE(SaysWithin("DLG_TUT_CONTROLLER_MOVE")) << "the players are known once the first wait is over";
    Send("LookRoomReached");
    Send("LookRoomExited");
    Send("PowerNodeReached");
    ASSERT_TRUE(SaysWithin("DLG_TUT_CONTROLLER_SHOOT_NODE_01"));
    LevelManager::instance()->TriggerAlarm();
    Step();
    EXPECT_EQ(tutorial->state(), TutorialState::Escape);
    EXPECT_TRUE(SaysWithin("DLG_TUT_ESCAPE"));
    for (int i = 0; i < 900 && Instruction().empty(); ++i) Step();
    EXPECT_EQ(Instruction(), Language::Get("TUT_ESCAPE"));
    Send("PowerNodeDestroyed");
    EXPECT_EQ(Instruction(), "") << "the escape step starts again";
    EXPECT_TRUE(SaysWithin("DLG_TUT_ESCAPE"));
}

// The node blown from outside its room (shot from the hall while the player is still told to find it) starts the
// escape all the same: the alarm ends whichever step the player is in.
TEST_F(TutorialTest, TheNodeShotFromTheHallStartsTheEscape) {
    StartTutorial(true);
    ASSERT_TRUE(SaysWithin("DLG_TUT_CONTROLLER_MOVE"));
    Send("LookRoomReached");
    Send("LookRoomExited");
    ASSERT_TRUE(SaysWithin("DLG_TUT_FIND_NODE"));
    LevelManager::instance()->TriggerAlarm();
    Step();
    EXPECT_EQ(tutorial->state(), TutorialState::Escape);
    EXPECT_TRUE(SaysWithin("DLG_TUT_ESCAPE"));
    for (int i = 0; i < 900 && Instruction() != Language::Get("TUT_ESCAPE"); ++i) Step();
    EXPECT_EQ(Instruction(), Language::Get("TUT_ESCAPE")) << "no longer told to find the node";
}

// A player without a HUD (a networked partner's copy) is passed over: the steps go on for the others.
TEST_F(TutorialTest, APlayerWithoutAHudIsPassedOver) {
    StartTutorial(true);
    ASSERT_TRUE(SaysWithin("DLG_TUT_CONTROLLER_MOVE"));
    const Engine::Ref<HUD> hud = player->playerHUD;
    player->playerHUD = nullptr;
    Send("LookRoomReached");
    Step(120);
    EXPECT_EQ(tutorial->state(), TutorialState::Looking);
    EXPECT_NE(box->currentLine(), Language::Get("DLG_TUT_CONTROLLER_LOOK")) << "nobody to speak to";
    player->playerHUD = hud;
    Send("LookRoomExited");
    EXPECT_TRUE(SaysWithin("DLG_TUT_FIND_NODE")) << "the player's HUD is back: it hears the next step";
}

// The level's own volumes tell the tutorial where the player is; without a pad the lines take the touch form.
TEST_F(TutorialTest, TheLevelsVolumesSendTheStepsAsThePlayerWalksIn) {
    StartTutorial(false);
    EXPECT_TRUE(SaysWithin("DLG_TUT_TOUCH_MOVE"));
    struct Walk {
        const char* volume;
        float dz;  // from the volume's middle: the power-node room is entered short of the switch itself
        TutorialState state;
    };
    const Walk walk[] = {
        {"LookRoom", 0, TutorialState::Looking},
        {"LookRoomExit", 0, TutorialState::Navigation},
        {"PowerNodeRoom", -1.6f, TutorialState::PowerNode},
    };
    for (const auto& [volume, dz, state] : walk) {
        SCOPED_TRACE(volume);
        const Engine::SceneObject* object = Engine::SceneObject::Find(volume);
        ASSERT_NE(object, nullptr);
        Engine::Vector3 at = object->transform()->position();
        at.y = 0.05f;
        at.z += dz;
        player->transform()->position(at);
        for (int i = 0; i < 10 && tutorial->state() != state; ++i) Step();
        EXPECT_EQ(tutorial->state(), state);
    }
    EXPECT_TRUE(SaysWithin("DLG_TUT_TOUCH_SHOOT_NODE_01"));
}

// On a desktop the lines name what the player holds: its keys and mouse without a pad (the window's keyboard pad is
// the keyboard still), a pad's sticks and trigger with one.
struct DesktopForm {
    const char* pad;  // none: no pad plugged in
    const char* form;
};

class TutorialDesktopTest : public TutorialTest, public testing::WithParamInterface<DesktopForm> {};

TEST_P(TutorialDesktopTest, TheLinesNameTheControlsInTheirHands) {
    Engine::Application::platform(Engine::RuntimePlatform::LinuxPlayer);
    const DesktopForm& c = GetParam();
    StartTutorial(c.pad != nullptr, c.pad ? c.pad : "");
    EXPECT_STREQ(Tutorial::InputForm(), c.form);
    const std::string move = std::string("DLG_TUT_") + c.form + "_MOVE";
    EXPECT_EQ(Language::Get(move).rfind("MISSING LANG:", 0), std::string::npos) << move << " is in the language file";
    EXPECT_TRUE(SaysWithin(move));
    for (int i = 0; i < 900 && Instruction().empty(); ++i) Step();
    EXPECT_EQ(Instruction(), Language::Get(std::string("TUT_") + c.form + "_MOVE"));
    Send("LookRoomReached");
    EXPECT_TRUE(SaysWithin(std::string("DLG_TUT_") + c.form + "_LOOK"));
}

INSTANTIATE_TEST_SUITE_P(Pads, TutorialDesktopTest,
                         testing::Values(DesktopForm{nullptr, "KEYBOARD"},
                                         DesktopForm{Engine::GameWindow::KeyboardPadName, "KEYBOARD"},
                                         DesktopForm{"Wireless Controller", "CONTROLLER"}));

}  // namespace
