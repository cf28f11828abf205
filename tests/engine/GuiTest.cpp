// The immediate-mode GUI recorder: a frame's elements, clicks by label, and drawers that follow their behaviour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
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

// Two buttons, the second drawn over the first's right half.
class Overlap : public Engine::Behaviour {
public:
    std::vector<std::string> clicked;

protected:
    void Awake() override {
        Engine::GUI::AddDrawer(this, [this] {
            if (Engine::GUI::Button(Engine::Rect{100, 100, 200, 50}, "Under")) clicked.push_back("Under");
            if (Engine::GUI::Button(Engine::Rect{200, 100, 200, 50}, "Over")) clicked.push_back("Over");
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

// The mouse's press or a finger's touch clicks the button under it in the frame it lands, the one drawn last where
// two overlap; a press beside every button, a held button or a finger that moves clicks nothing. Points are the
// screen's, from the bottom left; the GUI's rectangles run from the top left.
TEST_F(GuiTest, APressOrATouchClicksTheButtonUnderIt) {
    struct Case {
        const char* what;
        float x, y;  // from the screen's top left
        bool touch;
        const char* clicked;  // null: none
    };
    const Case cases[] = {
        {"the mouse on the first button alone", 120, 110, false, "Under"},
        {"the mouse where both lie", 250, 120, false, "Over"},
        {"the mouse on the second alone", 390, 149, false, "Over"},
        {"the mouse above both", 250, 99, false, nullptr},
        {"the mouse beside both", 50, 120, false, nullptr},
        {"a finger on the first", 110, 140, true, "Under"},
        {"a finger where both lie", 210, 101, true, "Over"},
        {"a finger below both", 210, 151, true, nullptr},
    };
    auto* buttons = Engine::SceneObject::Create("Buttons")->AddComponent<Overlap>();
    Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        buttons->clicked.clear();
        const Engine::Vector2 at{c.x, static_cast<float>(Engine::Screen::height()) - c.y};
        if (c.touch) {
            Engine::Input::QueueTouch({0, at, Engine::TouchPhase::Began});
        } else {
            Engine::Input::QueueMousePosition(at);
            Engine::Input::QueueMouseButton(0, true);
        }
        Step();
        const std::vector<std::string> want = c.clicked ? std::vector<std::string>{c.clicked} : std::vector<std::string>{};
        EXPECT_EQ(buttons->clicked, want);
        // Held or moved on, the pointer clicks nothing more.
        if (c.touch) Engine::Input::QueueTouch({0, at, Engine::TouchPhase::Moved});
        Step();
        EXPECT_EQ(buttons->clicked, want);
        if (c.touch) Engine::Input::QueueTouch({0, at, Engine::TouchPhase::Ended});
        else Engine::Input::QueueMouseButton(0, false);
        Step(2);
    }
    // The right button is no click.
    Engine::Input::QueueMousePosition({120, static_cast<float>(Engine::Screen::height()) - 110});
    Engine::Input::QueueMouseButton(1, true);
    Step();
    EXPECT_TRUE(buttons->clicked.empty());
}

}  // namespace
