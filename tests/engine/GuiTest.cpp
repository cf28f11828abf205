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

using GuiTest = Engine::Testing::EngineTest;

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
