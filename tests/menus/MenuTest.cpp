// The menu screen through the engine's injected pad and keys: the stick and debounce tables, cycling then sliding a
// value, the keyboard on Android with a pad, selection repair, the selector's placements, and the back-links with
// their loop error.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "tests/menus/MenuFixture.h"

using Engine::KeyCode;
using Engine::Vector3;
using Testing::MenuFixture;

namespace {

// Checks how a menu turns pad and key input into a moved highlight, a changed value or a press,
// and how it keeps its selection, selector and back-links in order. Build makes one vertical list
// and shows it on a manager; the tests then set the input, step a frame and read the highlighted
// item's name or the messages the middle item received. Input takes effect in the step after it is
// set, and a direction must be released for a step before it counts again. The last test adds two
// more menus and links them by hand.
class MenuTest : public MenuFixture {
protected:
    // A vertical menu of three items: top, a ranged middle one (0..10, sliding at 2 a second) and bottom.
    void Build() {
        menu = AddLayout<Menu>("menu", nullptr, {0, 0, 0});
        top = Item("top", menu->transform(), {0, 2, 0});
        middle = Item("middle", menu->transform(), {0, 1, 0}, [](MenuElement& item) {
            item._type = MenuElementType::Ranged;
            item.rangedOptions.maxValue = 10;
            item.rangedOptions.scrollSpeed = 2;
        });
        bottom = Item("bottom", menu->transform(), {0, 0, 0});
        // The recorder sits on the middle item, so cycle messages show up in the list under the
        // name "middle".
        middle->sceneObject()->AddComponent<Testing::MessageRecorder>();
        ShowOnManager(menu);
    }
    void Select(MenuElement* item) { menu->selectedItem(item); }
    std::string Selected() const { return NameOf(menu->selectedItem()); }

    Menu* menu = nullptr;
    MenuElement *top = nullptr, *middle = nullptr, *bottom = nullptr;
};

}  // namespace

TEST_F(MenuTest, TheStickCountsWithinASquaredDistanceOfOneTenth) {
    Build();
    const auto pad = Pad();
    Step();
    struct Case {
        float x, y;  // the device's stick, y up
        const char* expected;
    } cases[] = {
        {0, 1, "top"},         // up on the device: the facade's (0, -1)
        {0, -1, "bottom"},     // down
        {0.1f, -0.95f, "bottom"},
        {0.7f, -0.7f, "middle"},  // between Right and Down: neither
        {0.9f, 0.1f, "middle"},   // Right: no item that way, the value cycles instead
    };
    // The limit applies to the squared distance from a pure direction. (0.1, -0.95) is 0.01 +
    // 0.0025 = 0.0125 from Down and counts; (0.7, -0.7) is 0.09 + 0.49 = 0.58 from both Right and
    // Down and counts as neither; (0.9, 0.1) is 0.02 from Right.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Select(middle);
        // A centred stick for one frame releases the direction of the row before; without it the
        // debounce would swallow the next one.
        Stick(pad, 0, 0);
        Step();
        Stick(pad, c.x, c.y);
        Step();
        EXPECT_EQ(Selected(), c.expected);
    }
    // Counted over all the rows, so a cycle sent by the diagonal would be caught here as well.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "middle:OnCycleNext"), 1)
        << "the one Right, with no item that way, cycled the highlighted item";
}

TEST_F(MenuTest, ATakenDirectionWaitsForTheReleaseBeforeTheNext) {
    Build();
    const auto pad = Pad();
    Step();
    // The top item is highlighted after Build, so one Down reaches the middle and a second would
    // reach the bottom.
    Hold(pad, Button::DPadDown, true);
    Step();
    EXPECT_EQ(Selected(), "middle");
    Step(5);
    EXPECT_EQ(Selected(), "middle") << "held: no repeat";
    Hold(pad, Button::DPadDown, false);
    Step();
    Hold(pad, Button::DPadDown, true);
    Step();
    EXPECT_EQ(Selected(), "bottom");
    Hold(pad, Button::DPadDown, false);
    Step();
    Hold(pad, Button::Action1, true);  // Cross
    Step();
    Hold(pad, Button::DPadUp, true);
    Step();
    EXPECT_EQ(Selected(), "bottom") << "Cross held keeps the debounce";
    // With both buttons up for a frame the debounce ends, and the stick can move the highlight
    // although the pad's buttons took the earlier directions.
    Hold(pad, Button::Action1, false);
    Hold(pad, Button::DPadUp, false);
    Step();
    Stick(pad, 0, 1);
    Step();
    EXPECT_EQ(Selected(), "middle");
}

TEST_F(MenuTest, AFreshLeftCyclesOnceThenHoldingSlides) {
    Build();
    const auto pad = Pad();
    Step();
    Select(middle);
    // Starting at 5 in the range 0..10 keeps the value away from both ends, and the list is
    // emptied afterwards so that it holds just what the held button causes.
    middle->intValue(5);
    messages.clear();
    Hold(pad, Button::DPadLeft, true);
    Step(4);
    Hold(pad, Button::DPadLeft, false);
    Step();
    // Four held frames give four messages: one step on the first, then one slide on each of the
    // other three. The frame of the release adds none.
    EXPECT_EQ(messages, (std::vector<std::string>{"middle:OnCyclePrevious", "middle:OnCycleContinuous -1",
                                                  "middle:OnCycleContinuous -1", "middle:OnCycleContinuous -1"}));
    EXPECT_EQ(Selected(), "middle");
}

TEST_F(MenuTest, KeysDriveTheMenuWithoutAPadAndOnlyReturnWithOneOnAndroid) {
    Build();
    // As a Boolean the middle item flips with each press, so true and then false below stand for
    // exactly one press each time.
    middle->_type = MenuElementType::Boolean;
    Select(top);
    Key(KeyCode::DownArrow, true);
    Step();
    Key(KeyCode::DownArrow, false);
    Step();
    EXPECT_EQ(Selected(), "middle") << "no pad: the arrows move";
    Key(KeyCode::Return, true);
    Step();
    Key(KeyCode::Return, false);
    Step();
    EXPECT_TRUE(middle->booleanValue()) << "Return presses the highlighted item";

    Engine::Application::platform(Engine::RuntimePlatform::Android);
    // The pad is connected and given a frame before the arrow is pressed, so the menu already
    // knows of it when it decides which keys to read.
    Pad();
    Step();
    Key(KeyCode::DownArrow, true);
    Step();
    Key(KeyCode::DownArrow, false);
    Step();
    EXPECT_EQ(Selected(), "middle") << "a pad on Android: the arrows are not read";
    Key(KeyCode::Return, true);
    Step();
    Key(KeyCode::Return, false);
    Step();
    EXPECT_FALSE(middle->booleanValue()) << "Return still presses";
}

TEST_F(MenuTest, ADisabledHighlightIsRepairedTheNextFrame) {
    Build();
    // The default is the bottom item, so the repair can be told apart from a fall back to the
    // first item, which would give the top.
    menu->_defaultSelectedElement = bottom;
    Select(middle);
    middle->elementEnabled(false);
    Step();
    EXPECT_EQ(Selected(), "bottom");
    // With the middle and the default both off, the top item is the one left to take.
    bottom->elementEnabled(false);
    Step();
    EXPECT_EQ(Selected(), "top") << "without its default the menu takes its first selectable item";
}

TEST_F(MenuTest, TheSelectorSitsOnTheHighlightedItemByItsAnchor) {
    Build();
    Pad();
    Step();
    Engine::SceneObject* selector = Engine::SceneObject::Create("selector");
    selector->AddComponent<Engine::GuiSprite>()->SetSize(10, 4);
    menu->_selector = selector;
    using A = Menu::SelectorAnchor;
    using P = Menu::SelectorPlacement;
    // The item's sprite is 100 x 20 and the offset 1.
    struct Case {
        P placement;
        A anchor;
        float x, y;
    } cases[] = {
        {P::CenterOnControlAnchor, A::UpperLeft, -51, 11},    {P::CenterOnControlAnchor, A::MiddleRight, 51, 0},
        {P::OutsideControlAnchor, A::BottomRight, 56, -13},   {P::OutsideControlAnchor, A::UpperCenter, 0, 13},
        {P::InsideControlAnchor, A::MiddleLeft, -46, 0},      {P::InsideControlAnchor, A::BottomLeft, -46, -9},
        {P::CenterOnControlAnchor, A::TextureOffset, 0, 0},   {P::OutsideControlAnchor, A::MiddleCenter, 0, 0},
    };
    // The item's half size is 50 x 10 and the selector's 5 x 2. Centred on the left edge gives -50
    // - 1 = -51, outside the right edge 50 + 5 + 1 = 56, and inside the left edge -50 + 5 - 1 =
    // -46: the offset pushes away from the item's middle in all three. The two anchors without an
    // edge ignore it and give 0, 0.
    menu->_selectorOffset = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.placement) << " at " << static_cast<int>(c.anchor));
        menu->_selectorPlacement = c.placement;
        menu->_selectorAnchor = c.anchor;
        // Selecting places the selector at once, without a frame, and does so again when the item
        // is already the highlighted one.
        Select(bottom);
        EXPECT_TRUE(selector->activeSelf());
        EXPECT_EQ(selector->transform()->parent(), bottom->transform());
        EXPECT_EQ(selector->transform()->localPosition(), Vector3(c.x, c.y, 0));
    }
    // Along the axis: only the list's axis follows the item.
    selector->transform()->SetParent(nullptr, true);
    // The top item is at y = 2, so of (7, 50, 3) just the y is replaced, without the offset, and
    // the selector is not put under the item.
    selector->transform()->position({7, 50, 3});
    menu->_selectorPlacement = P::AlongOrientataionAxis;
    Select(top);
    EXPECT_EQ(selector->transform()->position(), Vector3(7, 2, 3));
    EXPECT_EQ(selector->transform()->parent(), nullptr);
}

TEST_F(MenuTest, BackLinksWalkTheHistoryAndStopAtALoop) {
    Build();
    Menu* second = AddLayout<Menu>("second", nullptr, {0, 0, 0});
    MenuElement* opener = Item("opener", second->transform(), {0, 0, 0});
    Menu* third = AddLayout<Menu>("third", nullptr, {0, 0, 0});
    second->Init(manager);
    third->Init(manager);
    // Each link names an element, and the menu that owns it becomes the linked menu: third leads
    // to second by the opener, and second to the first menu by its top item.
    second->SetLinkedFromElement(top);  // opened from the first menu's top item
    third->SetLinkedFromElement(opener);
    EXPECT_TRUE(third->VerifyButtonPressInHistory(top));
    EXPECT_TRUE(third->VerifyMenuLinkInHistory(menu));
    // The list is matched from the nearest link backwards, so second has to come before the first
    // menu, and the first menu alone does not match.
    EXPECT_TRUE(third->VerifyLinkFromHistory({second, menu}));
    EXPECT_FALSE(third->VerifyLinkFromHistory({menu}));
    // The walk ends at the first menu, which has no link yet, so an element that was not pressed
    // gives false without an error.
    EXPECT_FALSE(third->VerifyButtonPressInHistory(bottom));
    EXPECT_FALSE(log().Contains("Infinite recursion error in history verification"));

    EXPECT_FALSE(third->VerifyMenuLinkInHistory(third)) << "asked about itself";
    EXPECT_TRUE(log().Contains("Infinite recursion error in history verification"));
    log().Clear();
    menu->SetLinkedFromElement(opener);  // the first and second menus now link back to each other
    // The bottom item is not in the loop, so a plain walk would never end; the check has to notice
    // the loop, log it and answer false.
    EXPECT_FALSE(second->VerifyButtonPressInHistory(bottom));
    EXPECT_TRUE(log().Contains("Infinite recursion error in history verification"));

    // Going back shows the linked menu without recording; from a menu with no link it closes the menus.
    // Shown without recording: the manager would otherwise link it back to the menu shown now.
    manager->Show(third, {MenuManager::MenuChangeOption::DoNotRecordHistory});
    Settle();
    ASSERT_EQ(manager->currentMenu(), third);
    // Going back uses up the link of the third menu, so the same call made again below finds none
    // and closes the menus, even though second is the one shown by then.
    third->PerformBackAction();
    Settle();
    EXPECT_EQ(manager->currentMenu(), second);
    EXPECT_EQ(third->linkedFromMenu.get(), nullptr);
    third->PerformBackAction();
    Settle();
    EXPECT_FALSE(manager->isOpen());
}
