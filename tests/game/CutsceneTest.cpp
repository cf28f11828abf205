// The cutscene scenes as their files hold them: E1C1 between E1M2 and the boss level, and the ending E1C2 with its
// credits. Shots made ahead and played in order, the waiting shot, the skip, a missing shot, the credits' scroll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/gui/GuiButton.h"
#include "engine/gui/PointerEvent.h"
#include "engine/input/Input.h"
#include "game/CreditsScrollList.h"
#include "game/CreditsScroller.h"
#include "game/Cutscene.h"
#include "game/CutsceneController.h"
#include "game/GameSession.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

class CutsceneTest : public CampaignRoadTest {
protected:
    // Loads the cutscene scene in place of the title; the controller has woken, not yet started.
    CutsceneController* LoadCutscene(const std::string& scene) {
        Engine::SceneManager::LoadScene(scene);
        Step();
        return Scene() == scene ? CutsceneController::instance() : nullptr;
    }

    // The shots' copies in the scene, inactive ones included.
    static int ShotsAlive() { return static_cast<int>(Engine::FindObjectsOfType<Cutscene>(true).size()); }

    static CreditsScroller* Scroller() { return Engine::FindObjectOfType<CreditsScroller>(); }

    // Steps until the credits shot's animation has started the scroll; the scroller, or null.
    CreditsScroller* StepUntilCreditsRoll() {
        for (int i = 0; i < 60; ++i) {
            if (CreditsScroller* scroller = Scroller(); scroller && scroller->isActive()) return scroller;
            Step();
        }
        return nullptr;
    }

    void StepUntilShot(const CutsceneController& controller, int index, int frames = 60 * 10) {
        for (int i = 0; i < frames && controller.currentShotIndex() < index; ++i) Step();
    }

    static void PressBack() {
        Engine::Input::QueueKey(static_cast<Engine::KeyCode>(GameSession::BackButton()), true);
    }
    static void ReleaseBack() {
        Engine::Input::QueueKey(static_cast<Engine::KeyCode>(GameSession::BackButton()), false);
    }
};

// E1C1's two timed shots (4 s, then 3 s) play in order, each made a second after the one before it started, never
// more than two at a time; then every screen gets its loading screen and the following scene, E1M3, loads.
TEST_F(CutsceneTest, TimedShotsPlayInOrderThenTheFollowingSceneLoads) {
    CutsceneController* controller = LoadCutscene("E1C1");
    ASSERT_NE(controller, nullptr);
    const Engine::Ref<CutsceneController> live(controller);
    ASSERT_EQ(controller->cutsceneShots().size(), 2u);
    EXPECT_EQ(controller->currentShotIndex(), -1) << "idle until its start routine's second step";

    std::vector<int> indexAtFrame;
    int mostShots = 0;
    float firstShotStart = -1, secondShotStart = -1;
    for (int i = 0; i < 60 * 12 && live && Scene() == "E1C1"; ++i) {
        Step();
        if (!live) break;
        const int index = live->currentShotIndex();
        if (index == 0 && firstShotStart < 0) firstShotStart = Engine::Time::time();
        if (index == 1 && secondShotStart < 0) secondShotStart = Engine::Time::time();
        mostShots = std::max(mostShots, ShotsAlive());
        if (index == 0 && Engine::Time::time() - firstShotStart > 1.05f) {
            EXPECT_EQ(ShotsAlive(), 2) << "the second shot is made a second into the first";
        }
    }
    ASSERT_GE(firstShotStart, 0);
    ASSERT_GE(secondShotStart, 0);
    EXPECT_NEAR(secondShotStart - firstShotStart, 4.0f, 1.5f / 60) << "the first shot lasts its 4 s";
    EXPECT_EQ(mostShots, 2);
    for (int i = 0; i < 600 && Scene() != "E1M3"; ++i) Step();
    EXPECT_EQ(Scene(), "E1M3");
    EXPECT_EQ(LinesContaining("cutscene shot", Engine::LogLevel::Error), 0);
}

// The back key pressed twice in quick succession starts two skip routines; the end runs once and the following
// scene loads once. Presses after the end has begun change nothing.
TEST_F(CutsceneTest, ADoubleSkipEndsTheCutsceneOnce) {
    CutsceneController* controller = LoadCutscene("E1C1");
    ASSERT_NE(controller, nullptr);
    const Engine::Ref<CutsceneController> live(controller);
    StepUntilShot(*controller, 0);
    ASSERT_TRUE(controller->running());
    PressBack();
    Step();
    ReleaseBack();
    Step();
    PressBack();
    Step();
    ReleaseBack();
    Step(20);
    ASSERT_TRUE(live);
    EXPECT_FALSE(live->running());
    EXPECT_EQ(live->finishCount(), 1);
    const Engine::SceneObject* skipButton = live->_skipButton.get();
    ASSERT_NE(skipButton, nullptr);
    EXPECT_FALSE(skipButton->activeSelf()) << "the skip button is hidden at the end";
    PressBack();
    Step();
    ReleaseBack();
    if (live) {
        EXPECT_EQ(live->finishCount(), 1);
    }
    std::vector<std::string> scenes;
    for (int i = 0; i < 300 && Scene() != "E1M3"; ++i) {
        Step();
        if (scenes.empty() || scenes.back() != Scene()) scenes.push_back(Scene());
    }
    EXPECT_EQ(Scene(), "E1M3");
    EXPECT_EQ(std::count(scenes.begin(), scenes.end(), "E1M3"), 1);
}

// The skip button of the scene invokes the skip through its own binding.
TEST_F(CutsceneTest, TheScenesSkipButtonSkipsTheCutscene) {
    CutsceneController* controller = LoadCutscene("E1C1");
    ASSERT_NE(controller, nullptr);
    const Engine::Ref<CutsceneController> live(controller);
    StepUntilShot(*controller, 0);
    Engine::SceneObject* button = controller->_skipButton.get();
    ASSERT_NE(button, nullptr);
    Engine::GuiButton* control = button->GetComponent<Engine::GuiButton>();
    ASSERT_NE(control, nullptr);
    control->Tap();
    Step(20);
    ASSERT_TRUE(live);
    EXPECT_EQ(live->finishCount(), 1);
    EXPECT_EQ(live->currentShotIndex(), 0) << "skipped from the first shot";
}

// A shot whose template is missing is logged and passed over, and the cutscene still reaches its following scene.
TEST_F(CutsceneTest, AMissingShotIsPassedOver) {
    CutsceneController* controller = LoadCutscene("E1C1");
    ASSERT_NE(controller, nullptr);
    controller->cutsceneShots()[0].name = "NoSuchShot";
    for (int i = 0; i < 60 * 8 && Scene() != "E1M3"; ++i) Step();
    EXPECT_EQ(Scene(), "E1M3");
    EXPECT_EQ(LinesContaining("Cutscenes/NoSuchShot is missing", Engine::LogLevel::Error), 1);
}

// The ending: after its escape shot, the credits shot waits. It advances on "Continue" only: not with the credits
// stopped, not on the player's press with no line waiting; "Continue" then ends the cutscene at the title.
TEST_F(CutsceneTest, AWaitingShotAdvancesOnlyOnContinue) {
    CutsceneController* controller = LoadCutscene("E1C2");
    ASSERT_NE(controller, nullptr);
    const Engine::Ref<CutsceneController> live(controller);
    EXPECT_TRUE(controller->_followingSceneIsTitle);
    StepUntilShot(*controller, 1);
    ASSERT_EQ(controller->currentShotIndex(), 1);
    ASSERT_TRUE(controller->currentShot()->waitForContinue);
    CreditsScroller* scroller = StepUntilCreditsRoll();
    ASSERT_NE(scroller, nullptr) << "the credits come with their shot, whose animation starts them";
    scroller->HideCredits();
    Engine::Input::QueueMouseButton(0, true);
    Step();
    Engine::Input::QueueMouseButton(0, false);
    Step(60 * 15);
    ASSERT_TRUE(live);
    EXPECT_EQ(live->currentShotIndex(), 1) << "nothing continued it";
    EXPECT_TRUE(live->running());

    live->sceneObject()->SendMessage(Engine::Msg<"Continue">);
    EXPECT_FALSE(live->running());
    for (int i = 0; i < 600 && (Scene() != "MainMenu" || live); ++i) Step();
    EXPECT_EQ(Scene(), "MainMenu");
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);
}

// A line the player confirms continues a waiting shot; the same line on a timed shot leaves the timer to end it.
TEST_F(CutsceneTest, AConfirmedLineContinuesOnlyAWaitingShot) {
    CutsceneController* controller = LoadCutscene("E1C2");
    ASSERT_NE(controller, nullptr);
    const Engine::Ref<CutsceneController> live(controller);
    StepUntilShot(*controller, 0);
    // On the timed escape shot: the line's continue has no effect, the shot still lasts its time.
    controller->currentShot()->cutscene->ShowDialog("DLG_E1C2_ESCAPE");
    Step(30);
    Engine::Input::QueueMouseButton(0, true);
    Step();
    Engine::Input::QueueMouseButton(0, false);
    Step();
    EXPECT_EQ(controller->currentShotIndex(), 0);
    StepUntilShot(*controller, 1);
    ASSERT_EQ(controller->currentShotIndex(), 1);
    ASSERT_NE(StepUntilCreditsRoll(), nullptr);
    Scroller()->HideCredits();

    controller->currentShot()->cutscene->ShowDialog("DLG_E1C2_ESCAPE");
    Step(60);
    ASSERT_TRUE(live);
    EXPECT_TRUE(live->running()) << "the line waits for the press";
    Engine::Input::QueueMouseButton(0, true);
    Step();
    Engine::Input::QueueMouseButton(0, false);
    Step();
    ASSERT_TRUE(live);
    EXPECT_FALSE(live->running()) << "the press continued the last shot, which ends the cutscene";
    EXPECT_EQ(live->finishCount(), 1);
}

// The credits in the ending: untouched, they reach their end 9.222 s after they start, which continues the
// waiting shot. The earlier publisher's row is gone in a build that names no publisher.
TEST_F(CutsceneTest, TheCreditsEndAfterTheirScrollAndContinueTheCutscene) {
    CutsceneController* controller = LoadCutscene("E1C2");
    ASSERT_NE(controller, nullptr);
    const Engine::Ref<CutsceneController> live(controller);
    StepUntilShot(*controller, 1);
    ASSERT_EQ(controller->currentShotIndex(), 1);
    CreditsScroller* scroller = StepUntilCreditsRoll();
    ASSERT_NE(scroller, nullptr);
    const CreditsScrollList* list = scroller->_scrollList.get();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(scroller->_marrowickItem.get(), nullptr) << "no publisher setting: the old publisher's row went";
    EXPECT_EQ(list->items.size(), 1u);
    EXPECT_FALSE(scroller->_menuButton->activeSelf());

    const float started = Engine::Time::time();
    float ended = -1;
    for (int i = 0; i < 60 * 12 && live && live->running(); ++i) {
        Step();
        if (live && !live->running() && ended < 0) ended = Engine::Time::time();
    }
    ASSERT_GE(ended, 0) << "the end of the scroll continued the cutscene";
    EXPECT_NEAR(ended - started, 9.222f, 2.0f / 60);
}

// Touching the list stops its scroll: it goes on 0.5 s after the last press, 3 s after the last frame of a drag;
// a drag to the bottom ends the credits in that frame; after the end nothing moves until they are shown again.
TEST_F(CutsceneTest, TheCreditsPauseForAPressAndADrag) {
    CutsceneController* controller = LoadCutscene("E1C2");
    ASSERT_NE(controller, nullptr);
    StepUntilShot(*controller, 1);
    CreditsScroller* scroller = StepUntilCreditsRoll();
    ASSERT_NE(scroller, nullptr);
    CreditsScrollList* list = scroller->_scrollList.get();
    ASSERT_NE(list, nullptr);
    scroller->_messageTarget = nullptr;  // the end only stops the scroll, the shot stays

    const auto event = [list](Engine::PointerEventKind kind, float dy = 0) {
        Engine::PointerEvent e;
        e.kind = kind;
        e.delta = {0, dy};
        list->OnInput(e);
    };
    struct Case {
        const char* what;
        Engine::PointerEventKind last;
        float pause;  // seconds the scroll stands still after the release
    };
    const Case cases[] = {
        {"a press and release", Engine::PointerEventKind::Press, CreditsScroller::PressPause},
        {"a drag", Engine::PointerEventKind::Drag, CreditsScroller::DragPause},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scroller->ShowCredits();
        Step(10);
        event(Engine::PointerEventKind::Press);
        if (c.last == Engine::PointerEventKind::Drag) event(Engine::PointerEventKind::Drag, 0);
        Step();
        event(Engine::PointerEventKind::Release);
        const float held = list->scrollPosition;
        const int pauseFrames = static_cast<int>(c.pause * 60);
        Step(pauseFrames - 3);
        EXPECT_FLOAT_EQ(list->scrollPosition, held) << "still paused";
        Step(6);
        EXPECT_GT(list->scrollPosition, held) << "scrolling again";
    }

    // A drag to the bottom: clamped to the end in its frame, which stops the scroll.
    scroller->ShowCredits();
    Step(2);
    event(Engine::PointerEventKind::Press);
    event(Engine::PointerEventKind::Drag, list->contentHeight * 2);
    Step();
    EXPECT_FLOAT_EQ(list->scrollPosition, scroller->_maxScroll);
    EXPECT_FALSE(scroller->isActive());
    EXPECT_TRUE(scroller->_menuButton->activeSelf()) << "the menu button shows at the end";
    event(Engine::PointerEventKind::Release);
    list->ScrollListTo(0.5f);
    Step(30);
    EXPECT_FLOAT_EQ(list->scrollPosition, 0.5f) << "nothing moves after the end";
    scroller->ShowCredits();
    EXPECT_FLOAT_EQ(list->scrollPosition, 0);
    EXPECT_TRUE(scroller->isActive());
}

}  // namespace
