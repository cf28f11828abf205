// Menu items: ranged values (with the wrap below the range, the empty range and a zero multiplier mended), how often
// listeners hear of a change, the real-time scroll accumulator, the pointer-event table, indirect presses through
// the main control and the neighbour climb through nested layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "menus/DefaultButtonHighlight.h"
#include "tests/menus/MenuFixture.h"

using Engine::Vector3;
using Testing::MenuFixture;

namespace {

// Checks menu items alone and in small menus: values go in through setters, cycles and presses, or
// through pointer events, pad buttons and keys, and are read back from the item. Ranged builds an
// item with its limits in place before it wakes, and Changes counts the notifications around one
// action. The value tests need no menu, while those for highlighting and bound buttons first show
// one on a manager. Within a test the state carries on from one check to the next, so moving or
// removing a write changes what later lines expect.
class MenuElementTest : public MenuFixture {
protected:
    // The fields are filled in by Item's set-up callback, which runs while the object is still
    // inactive. The options come after the limits, so they can override them as well.
    MenuElement* Ranged(int min, int max, const std::function<void(MenuElement::RangedOptions&)>& options = nullptr) {
        return Item("ranged", nullptr, {0, 0, 0}, [&](MenuElement& item) {
            item._type = MenuElementType::Ranged;
            item.rangedOptions.minValue = min;
            item.rangedOptions.maxValue = max;
            if (options) options(item.rangedOptions);
        });
    }
    // The listener refers to the local count, so it has to be removed before the return. The same
    // listener object is passed to both calls so that the removal matches what was added.
    static int Changes(MenuElement& item, const std::function<void()>& act) {
        int count = 0;
        Engine::Event<MenuElement*>::Listener listener = [&count](MenuElement*) { ++count; };
        item.onValueChanged.AddListener(listener);
        act();
        item.onValueChanged.RemoveListener(listener);
        return count;
    }
};

}  // namespace

TEST_F(MenuElementTest, RangedValuesClampWrapAndStepInMultiplierUnits) {
    struct Case {
        const char* what;
        int min, max, multiplier;
        bool wrap;
        // Wrapping moves by the number of values in the range. From 0 to 4 there are five, so -7
        // becomes -7 + 10 = 3 and 12 becomes 12 - 10 = 2; from 3 to 5 there are three, so -1
        // becomes -1 + 6 = 5. With a multiplier of 5, 7 holds one whole step and is stored as 5.
        int write, expected;
    } cases[] = {
        {"a multiple of 5 stores the whole steps", 0, 20, 5, false, 7, 5},
        {"clamped above", 0, 4, 1, false, 9, 4},
        {"clamped below", 0, 4, 1, false, -3, 0},
        {"wraps past the top", 0, 4, 1, true, 5, 0},
        {"wraps past the bottom", 0, 4, 1, true, -1, 4},
        {"a step wider than the range below it stays inside", 0, 4, 1, true, -7, 3},
        {"a step wider than the range above it", 0, 4, 1, true, 12, 2},
        {"an offset range wraps below", 3, 5, 1, true, -1, 5},
        {"a multiplier of 0 counts as 1", 0, 10, 0, false, 7, 7},
        {"a negative multiplier counts as 1", 0, 10, -4, true, 11, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuElement* item = Ranged(c.min, c.max, [&](MenuElement::RangedOptions& o) {
            o.valueMultiplier = c.multiplier;
            o.canWrap = c.wrap;
        });
        item->intValue(c.write);
        EXPECT_EQ(item->intValue(), c.expected);
        // The limits are checked apart from the exact value, so a row with a mistaken expectation
        // outside its own range fails too.
        EXPECT_GE(item->intValue(), c.min);
        EXPECT_LE(item->intValue(), c.max);
        // Destroyed at once, so each row has the only item of this name.
        Engine::Object::DestroyImmediate(item->sceneObject());
    }
}

TEST_F(MenuElementTest, PercentagesAndLimitsFollowTheRange) {
    MenuElement* item = Ranged(0, 20, [](MenuElement::RangedOptions& o) { o.valueMultiplier = 5; });
    // 7 is stored as 5, the one whole step in it, and 5 of 20 is the quarter expected below.
    item->intValue(7);
    EXPECT_FLOAT_EQ(item->percentageValue(), 0.25f);

    MenuElement* tens = Ranged(0, 10);
    // 0.99 of the range 0 to 10 is 9.9, stored as 9.
    tens->SetIntValueFromPrecentage(0.99f);
    EXPECT_EQ(tens->intValue(), 9) << "the fraction is dropped";
    tens->maxValue(-5);
    EXPECT_EQ(tens->maxValue(), 0) << "a maximum below the minimum stores the minimum";
    EXPECT_EQ(tens->intValue(), 0) << "and the value is clamped again at once";
    tens->maxValue(10);
    tens->intValue(8);
    // The mirror of the maximum above: a minimum of 12 over a maximum of 10 is stored as 10, and
    // the value 8 is raised to it.
    tens->minValue(12);
    EXPECT_EQ(tens->minValue(), 10);
    EXPECT_EQ(tens->intValue(), 10);

    MenuElement* empty = Ranged(0, 0);
    EXPECT_EQ(empty->percentageValue(), 0.0f) << "an empty range reads 0, not a division by zero";
}

TEST_F(MenuElementTest, ListenersHearAChangedCycleTwiceAClampedOneOnceAndAnEqualWriteNever) {
    MenuElement* item = Ranged(0, 4);
    // One more notification than at the clamped end below, where the value stays at 4: a cycle is
    // heard even when it moves nothing, and a real change of value adds its own.
    EXPECT_EQ(Changes(*item, [&] { item->OnCycleNext(true); }), 2);
    item->intValue(4);
    EXPECT_EQ(Changes(*item, [&] { item->OnCycleNext(true); }), 1) << "at the clamped end";
    EXPECT_EQ(Changes(*item, [&] { item->intValue(4); }), 0);

    // A press of the main control wraps even without canWrap.
    item->OnPressed();
    // The value stood at 4, the top of the range, so only a wrap can bring it to 0.
    EXPECT_EQ(item->intValue(), 0);
    EXPECT_FALSE(item->rangedOptions.canWrap) << "the wrap is the press's only";
}

TEST_F(MenuElementTest, AHeldDirectionScrollsByRealTimeAfterADiscreteStepAddsNothing) {
    MenuElement* item = Ranged(0, 10, [](MenuElement::RangedOptions& o) { o.scrollSpeed = 2; });
    item->intValue(6);
    item->OnCyclePrevious(false);
    EXPECT_EQ(item->intValue(), 6) << "a menu's left press steps only items without a scroll speed";
    Engine::Time::timeScale(0);  // the menus scroll on real time, paused game or not
    std::vector<int> seen;
    // Each call comes before its frame's time passes, so the twelfth has eleven steps of 0.1 s
    // behind it. At two units a second that makes 2.2, of which 2 are taken from 6, leaving 4; the
    // 0.2 is not yet a whole unit.
    for (int frame = 0; frame < 12; ++frame) {
        item->OnCycleContinuous(-1);
        seen.push_back(item->intValue());
        StepSeconds(0.1f);
    }
    EXPECT_EQ(seen.front(), 6) << "the first held frame has no time behind it";
    EXPECT_EQ(seen.back(), 4) << "two units a second: 2.2 whole and a fraction after 1.1 s";
    // Holding one direction never moves the value back, whatever fraction is carried over.
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i], seen[i - 1]);
}

TEST_F(MenuElementTest, PointerEventsOfTheMainControlFollowTheTable) {
    Menu* menu = AddLayout<Menu>("menu", nullptr, {0, 0, 0});
    MenuElement* first = Item("first", menu->transform(), {0, 1, 0});
    MenuElement* toggle = Item("toggle", menu->transform(), {0, 0, 0}, [](MenuElement& item) {
        item._type = MenuElementType::Boolean;
        item._useDefaultHighlight = true;
    });
    // The menu has to be up before the events: the highlight starts on its top item, so a later
    // move to the toggle can be seen.
    ShowOnManager(menu);
    ASSERT_EQ(menu->selectedItem(), first);
    ASSERT_NE(toggle->GetComponent<DefaultButtonHighlight>(), nullptr) << "added when the item starts";

    Engine::PointerEvent event;
    event.kind = Engine::PointerEventKind::Move;
    // The event goes straight to the control, so no pointer position or hit test decides which
    // item gets it.
    toggle->control()->OnInput(event);
    EXPECT_EQ(menu->selectedItem(), toggle) << "the pointer moving over an item highlights it";
    // The one event is reused with its kind changed. Were one of these to press the toggle, it
    // would flip from false to true, though two would cancel out.
    for (auto kind : {Engine::PointerEventKind::Press, Engine::PointerEventKind::Drag, Engine::PointerEventKind::MoveOff,
                      Engine::PointerEventKind::Release, Engine::PointerEventKind::ReleaseOff}) {
        event.kind = kind;
        toggle->control()->OnInput(event);
    }
    EXPECT_FALSE(toggle->booleanValue()) << "only a tap presses";
    toggle->OnPressedIndirectly();
    EXPECT_TRUE(toggle->booleanValue()) << "an indirect press is one tap of the main control";

    // Unselectable items ignore their control, except delegates, which pass the press on.
    toggle->_selectable = false;
    // The toggle is true here and unselectable, so a press that got through would turn it false.
    toggle->OnPressedIndirectly();
    EXPECT_TRUE(toggle->booleanValue());
    MenuElement* forwarder = Item("forwarder", menu->transform(), {0, -1, 0}, [&](MenuElement& item) {
        item._type = MenuElementType::Delegate;
        item._selectable = false;
        item.delegateOptions.delegateToMenuElement = toggle;
    });
    // The forwarded tap lands on the toggle's own control, which ignores presses while the toggle
    // is unselectable, so this has to be set back first.
    toggle->_selectable = true;
    // Gives the new forwarder a frame to start before it is pressed.
    Step();
    forwarder->OnPressedIndirectly();
    EXPECT_FALSE(toggle->booleanValue()) << "the delegate tapped its target's control";
    EXPECT_EQ(forwarder->ValueHolder(), toggle);
}

TEST_F(MenuElementTest, AMoveWithoutAMenuIsLoggedAndChangesNothing) {
    MenuElement* lone = Item("lone", nullptr, {0, 0, 0});
    Step();
    Engine::PointerEvent event;
    // A move asks the item's menu for the highlight. This item has no parent and so no menu, which
    // has to end in a log line and not in a crash.
    event.kind = Engine::PointerEventKind::Move;
    lone->control()->OnInput(event);
    EXPECT_TRUE(log().Contains("Input on MenuElement with no menu"));
}

TEST_F(MenuElementTest, NeighboursClimbThroughNestedLayouts) {
    // A vertical menu: a vertical column (a, b), then a horizontal row (c, d), then e.
    Menu* menu = AddLayout<Menu>("menu", nullptr, {0, 0, 0});
    // The heights 10, 5 and 0 put the column, the row and e in that order down the menu.
    auto* column = AddLayout<MenuListLayout>("column", menu->transform(), {0, 10, 0});
    MenuElement* a = Item("a", column->transform(), {0, 10, 0});
    MenuElement* b = Item("b", column->transform(), {0, 9, 0});
    auto* row = AddLayout<MenuListLayout>("row", menu->transform(), {0, 5, 0}, MenuListLayout::Orientation::X);
    MenuElement* c = Item("c", row->transform(), {0, 5, 0});
    MenuElement* d = Item("d", row->transform(), {4, 5, 0});
    // Lies along the same axis as the row around it. That is why going right from d lands on g,
    // its last item, and not on f, the nearer one.
    auto* inner = AddLayout<MenuListLayout>("inner", row->transform(), {8, 5, 0}, MenuListLayout::Orientation::X);
    MenuElement* f = Item("f", inner->transform(), {8, 5, 0});
    MenuElement* g = Item("g", inner->transform(), {9, 5, 0});
    MenuElement* e = Item("e", menu->transform(), {0, 0, 0});

    struct Case {
        MenuElement* from;
        MenuDirection direction;
        // Null where the climb runs out of layouts: nothing lies above a, and no layout around e
        // runs sideways.
        MenuElement* expected;
    } cases[] = {
        {a, MenuDirection::Down, b},
        {b, MenuDirection::Down, c},  // climbs to the menu; the row gives its first item
        {c, MenuDirection::Up, b},    // the column gives its last item going up
        {c, MenuDirection::Right, d},
        {d, MenuDirection::Right, g},  // a horizontal list nested in a horizontal list gives its last item
        {c, MenuDirection::Down, e},
        {a, MenuDirection::Up, nullptr},
        {e, MenuDirection::Left, nullptr},
    };
    for (const Case& x : cases) {
        SCOPED_TRACE(NameOf(x.from) + " " + std::to_string(static_cast<int>(x.direction)));
        // Compared by name, so a failure names both items and a null reads as "none".
        EXPECT_EQ(NameOf(x.from->GetElementInDirection(x.direction)), NameOf(x.expected));
    }
    (void)f;
}

// Bound buttons press their item from player 1's pad (or the back key for the back button), whatever is
// highlighted, and wait while the shown menu is moving.
TEST_F(MenuElementTest, BoundButtonsPressTheirItemWhileTheShownMenuIsStill) {
    Menu* menu = AddLayout<Menu>("menu", nullptr, {0, 0, 0});
    Item("first", menu->transform(), {0, 1, 0});
    MenuElement* bound = Item("bound", menu->transform(), {0, 0, 0}, [](MenuElement& item) {
        item._type = MenuElementType::Boolean;
        item.boundButtons = {Gamepad::Button::Triangle, Gamepad::Button::BackButton};
    });
    ShowOnManager(menu);
    const auto pad = Pad();
    Step();
    ASSERT_EQ(NameOf(menu->selectedItem()), "first");
    // Press and release each get a frame of their own; queued together, they might not be seen as
    // a press.
    auto tap = [&](auto press) {
        press(true);
        Step();
        press(false);
        Step();
    };
    tap([&](bool down) { Hold(pad, Button::Action4, down); });  // Triangle
    EXPECT_TRUE(bound->booleanValue());
    tap([&](bool down) { Key(Engine::KeyCode::Escape, down); });  // the back key
    EXPECT_FALSE(bound->booleanValue());
    // Set by hand and left on, so the tap that follows falls within a transition. Had it counted,
    // the toggle would have gone from false to true.
    menu->isTransitioning(true);
    tap([&](bool down) { Hold(pad, Button::Action4, down); });
    EXPECT_FALSE(bound->booleanValue()) << "not while the menu moves";
    // The bound item was pressed twice without ever taking the highlight.
    EXPECT_EQ(NameOf(menu->selectedItem()), "first");
}
