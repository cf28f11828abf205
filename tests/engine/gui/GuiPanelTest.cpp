// The transition panel on real time: its animations' state while running, one-shot completion listeners, ending at
// once, a transition that takes over another, and an inactive panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiPanel.h"
#include "engine/testing/EngineTest.h"

namespace {

using Engine::GuiPanel;
using Engine::GuiTransitionKind;
using Engine::Vector3;

class GuiPanelTest : public Engine::Testing::EngineTest {
protected:
    GuiPanel* panel = nullptr;
    std::vector<std::string> fired;

    void SetUp() override {
        EngineTest::SetUp();
        Engine::SceneObject* object = Engine::SceneObject::Create("Panel");
        object->transform()->localPosition(Vector3(10, 20, 0));
        panel = object->AddComponent<GuiPanel>();
        // Bring-in: scale from 0 to 1 over 1 s, then a fade from 0 to 1 over 0.5 s after a 0.5 s delay.
        panel->bringInForward.animations = {{Engine::GuiAnimationKind::Scale, 0, 1, Vector3(0), Vector3(1)},
                                            {Engine::GuiAnimationKind::Fade, 0.5f, 0.5f, Vector3(0), Vector3(1)}};
        // Dismiss: a move 100 down over 0.5 s, then a fade out over 0.5 s.
        panel->dismissForward.animations = {
            {Engine::GuiAnimationKind::Translate, 0, 0.5f, Vector3(0), Vector3(0, -100, 0)},
            {Engine::GuiAnimationKind::Fade, 0, 0.5f, Vector3(1), Vector3(0)}};
        Step();
    }

    GuiPanel::CompletionListener Note(std::string name) {
        return [this, name](GuiPanel* p) {
            EXPECT_EQ(p, panel);
            fired.push_back(name);
        };
    }
};

TEST_F(GuiPanelTest, ABringInRunsOnRealTimeAndItsListenerFiresOnceAtTheEnd) {
    Engine::Time::timeScale(0);  // a paused game: menus still move
    panel->AddTempTransitionDelegate(Note("shown"));
    panel->BringIn();
    EXPECT_TRUE(panel->IsTransitioning());
    EXPECT_EQ(panel->transform()->localScale(), Vector3(0));
    StepSeconds(0.25f);
    EXPECT_NEAR(panel->transform()->localScale().x, 0.25f, 1e-4);
    EXPECT_EQ(panel->alpha(), 0);  // the fade waits for its delay
    StepSeconds(0.5f);
    EXPECT_NEAR(panel->alpha(), 0.5f, 1e-4);
    EXPECT_TRUE(fired.empty());
    StepSeconds(0.25f);
    EXPECT_FALSE(panel->IsTransitioning());
    EXPECT_EQ(panel->transform()->localScale(), Vector3(1));
    EXPECT_EQ(panel->alpha(), 1);
    EXPECT_EQ(fired, (std::vector<std::string>{"shown"}));
    panel->Dismiss();
    StepSeconds(1);
    EXPECT_EQ(fired.size(), 1u);  // one-shot
    EXPECT_EQ(panel->transform()->localPosition(), Vector3(10, -80, 0));
    EXPECT_TRUE(panel->sceneObject()->activeSelf());  // a dismissed panel stays active
}

TEST_F(GuiPanelTest, EndingAtOnceGivesTheFinalStateAndFiresInTheCall) {
    panel->Dismiss();
    panel->AddTempTransitionDelegate(Note("gone"));
    StepSeconds(0.1f);
    panel->EndTransition();
    EXPECT_EQ(fired, (std::vector<std::string>{"gone"}));
    EXPECT_FALSE(panel->IsTransitioning());
    EXPECT_EQ(panel->alpha(), 0);
    EXPECT_EQ(panel->transform()->localPosition(), Vector3(10, -80, 0));
    panel->EndTransition();  // none running: nothing
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(GuiPanelTest, ANewTransitionKeepsThePendingListenersAndFiresEachOnceAtItsEnd) {
    panel->AddTempTransitionDelegate(Note("first"));
    panel->BringIn();
    StepSeconds(0.5f);
    panel->AddTempTransitionDelegate(Note("second"));
    panel->Dismiss();
    EXPECT_TRUE(fired.empty());
    StepSeconds(0.49f);
    EXPECT_TRUE(fired.empty());
    StepSeconds(0.02f);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(panel->lastTransition(), GuiTransitionKind::DismissForward);
}

TEST_F(GuiPanelTest, AListenerMayStartTheNextTransitionAndHangItsOwnListener) {
    panel->AddTempTransitionDelegate([this](GuiPanel* p) {
        fired.push_back("in");
        p->AddTempTransitionDelegate(Note("out"));
        p->Dismiss();
    });
    panel->BringIn();
    StepSeconds(1.01f);
    EXPECT_EQ(fired, (std::vector<std::string>{"in"}));
    EXPECT_TRUE(panel->IsTransitioning());
    StepSeconds(0.51f);
    EXPECT_EQ(fired, (std::vector<std::string>{"in", "out"}));
}

TEST_F(GuiPanelTest, OnAnInactiveObjectATransitionJumpsToItsEndInsideTheCall) {
    panel->sceneObject()->SetActive(false);
    panel->AddTempTransitionDelegate(Note("at once"));
    panel->BringIn();
    EXPECT_EQ(fired, (std::vector<std::string>{"at once"}));
    EXPECT_FALSE(panel->IsTransitioning());
    EXPECT_EQ(panel->transform()->localScale(), Vector3(1));
    EXPECT_FALSE(panel->sceneObject()->activeSelf());  // never activated by the panel
}

TEST_F(GuiPanelTest, AnimationParametersCanBeSetAndAnEmptyTransitionEndsAtOnce) {
    EXPECT_TRUE(panel->SetAnimationDuration(GuiTransitionKind::BringInForward, 0, 2));
    EXPECT_TRUE(panel->SetAnimationEndValue(GuiTransitionKind::BringInForward, 0, Vector3(3)));
    EXPECT_FALSE(panel->SetAnimationDuration(GuiTransitionKind::DismissForward, 2, 1));
    EXPECT_FALSE(panel->SetAnimationEndValue(GuiTransitionKind::DismissForward, -1, Vector3(1)));
    EXPECT_EQ(panel->bringInForward.Duration(), 2);
    panel->BringIn();
    StepSeconds(1);
    EXPECT_NEAR(panel->transform()->localScale().x, 1.5f, 1e-4);
    StepSeconds(1);
    EXPECT_EQ(panel->transform()->localScale(), Vector3(3));

    panel->dismissForward.animations.clear();
    panel->AddTempTransitionDelegate(Note("empty"));
    panel->Dismiss();
    EXPECT_EQ(fired, (std::vector<std::string>{"empty"}));
    EXPECT_FALSE(panel->IsTransitioning());
}

// A placement that comes after the panel woke (a screen anchor's) moves the point its moves are offsets from, and the
// panel stays in the state it was in there: untouched, dismissed, or part-way through a dismissal that then ends at
// the new place.
TEST_F(GuiPanelTest, ANewRestPositionKeepsThePanelsShownOrDismissedState) {
    struct Case {
        const char* name;
        GuiTransitionKind kind;
        float before;      // seconds of the transition run before the placement; negative: none started
        Vector3 placed;    // right after the placement
        Vector3 settled;   // once the transition has ended
    };
    const Vector3 rest(50, 60, 0);
    const Case cases[] = {
        {"untouched", GuiTransitionKind::BringInForward, -1, rest, rest},
        {"dismissed", GuiTransitionKind::DismissForward, 1, rest + Vector3(0, -100, 0), rest + Vector3(0, -100, 0)},
        {"dismissing", GuiTransitionKind::DismissForward, 0.25f, rest + Vector3(0, -50, 0), rest + Vector3(0, -100, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::SceneObject* object = Engine::SceneObject::Create(c.name);
        object->transform()->localPosition(Vector3(10, 20, 0));
        GuiPanel* p = object->AddComponent<GuiPanel>();
        p->dismissForward = panel->dismissForward;
        if (c.before >= 0) {
            p->StartTransition(c.kind);
            StepSeconds(c.before);
        }
        p->restPosition(rest);
        EXPECT_EQ(p->restPosition(), rest);
        EXPECT_NEAR(glm::length(object->transform()->localPosition() - c.placed), 0, 1e-3f);
        StepSeconds(1);
        EXPECT_NEAR(glm::length(object->transform()->localPosition() - c.settled), 0, 1e-3f);
    }
}

// A panel set to wake dismissed is in its dismissed state from its first frame, with no transition running and no
// listener called, and comes in from there.
TEST_F(GuiPanelTest, APanelThatWakesDismissedIsHiddenUntilItsFirstBringIn) {
    Engine::SceneObject* object = Engine::SceneObject::Create("Hidden");
    object->SetActive(false);
    object->transform()->localPosition(Vector3(10, 20, 0));
    GuiPanel* hidden = object->AddComponent<GuiPanel>();
    hidden->dismissedAtStart = true;
    hidden->bringInForward.animations = {{Engine::GuiAnimationKind::Translate, 0, 0.5f, Vector3(0, -100, 0), Vector3(0)},
                                         {Engine::GuiAnimationKind::Fade, 0, 0.5f, Vector3(0), Vector3(1)}};
    hidden->dismissForward = panel->dismissForward;
    hidden->AddTempTransitionDelegate([this](GuiPanel*) { fired.push_back("not at wake"); });
    object->SetActive(true);
    EXPECT_EQ(hidden->lastTransition(), GuiTransitionKind::DismissForward);
    EXPECT_FALSE(hidden->IsTransitioning());
    EXPECT_EQ(hidden->alpha(), 0);
    EXPECT_EQ(object->transform()->localPosition(), Vector3(10, -80, 0));
    EXPECT_EQ(hidden->restPosition(), Vector3(10, 20, 0));
    EXPECT_TRUE(fired.empty());
    hidden->BringIn();
    StepSeconds(0.6f);
    EXPECT_EQ(object->transform()->localPosition(), Vector3(10, 20, 0));
    EXPECT_EQ(hidden->alpha(), 1);
    EXPECT_EQ(fired, (std::vector<std::string>{"not at wake"}));
}

}  // namespace
