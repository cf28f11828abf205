// The immediate-mode GUI recorder: a frame's elements, clicks by label, and drawers that follow their behaviour.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/gui/GUI.h"
#include "engine/testing/EngineTest.h"

namespace {

class Panel : public Engine::Behaviour {
public:
    int clicks = 0;

protected:
    void Awake() override {
        Engine::GUI::AddDrawer(this, [this] {
            Engine::GUI::BeginArea(Engine::Rect{100, 50, 200, 100});
            Engine::GUI::LayoutLabel("Title");
            if (Engine::GUI::LayoutButton("Go")) ++clicks;
            Engine::GUI::EndArea();
        });
    }
};

// A row of sized buttons between two full-width layout elements.
class Row : public Engine::Behaviour {
protected:
    void Awake() override {
        Engine::GUI::AddDrawer(this, [] {
            Engine::GUI::BeginArea(Engine::Rect{10, 20, 300, 200});
            Engine::GUI::LayoutLabel("Above", 15);
            Engine::GUI::BeginHorizontal();
            Engine::GUI::LayoutButton("-", 40, 30);
            Engine::GUI::LayoutLabel("Count", 20);
            Engine::GUI::LayoutButton("+", 50, 25);
            Engine::GUI::EndHorizontal();
            Engine::GUI::LayoutButton("Below", 0, 10);
            Engine::GUI::EndArea();
        });
    }
};

using GuiTest = Engine::Testing::EngineTest;

TEST_F(GuiTest, ARowPlacesItsElementsSideBySideAndTheNextElementBelowItsHighest) {
    Engine::SceneObject::Create("Row")->AddComponent<Row>();
    Step();
    const Engine::GuiElement* minus = Engine::GUI::FindButton("-");
    const Engine::GuiElement* plus = Engine::GUI::FindButton("+");
    const Engine::GuiElement* below = Engine::GUI::FindButton("Below");
    ASSERT_TRUE(minus && plus && below);
    EXPECT_EQ(minus->rect, (Engine::Rect{10, 35, 40, 30}));
    EXPECT_EQ(plus->rect, (Engine::Rect{50, 35, 50, 25})) << "after the button and the label, which has no width";
    EXPECT_EQ(below->rect, (Engine::Rect{10, 65, 300, 10})) << "under the row's highest element, the area's width";
}

TEST_F(GuiTest, RecordsEachFrameAndAnswersAClickOnTheNextPass) {
    auto* panel = Engine::SceneObject::Create("Menu")->AddComponent<Panel>();
    Step();
    const Engine::GuiElement* go = Engine::GUI::FindButton("Go");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->rect, (Engine::Rect{100, 70, 200, 20}));
    EXPECT_EQ(go->owner, "Menu");
    EXPECT_EQ(Engine::GUI::elements().size(), 3u);

    Engine::GUI::Click("Go");
    Engine::GUI::Click("Nobody draws this");
    EXPECT_EQ(panel->clicks, 0);
    Step();
    EXPECT_EQ(panel->clicks, 1);
    Step();
    EXPECT_EQ(panel->clicks, 1);  // a click is answered once

    panel->enabled(false);
    Engine::GUI::Click("Go");
    Step();
    EXPECT_EQ(panel->clicks, 1);
    EXPECT_EQ(Engine::GUI::FindButton("Go"), nullptr);

    panel->enabled(true);
    Engine::Object::Destroy(panel->sceneObject());
    Step(2);
    EXPECT_TRUE(Engine::GUI::elements().empty());
}

}  // namespace
