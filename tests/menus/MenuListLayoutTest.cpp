// List layouts: ordering and placement, the staged bring-in on real time, the three dismissal orders with and without
// the layout's own panel, and pieces destroyed or switched off mid-transition, which count as finished so that no
// menu waits for ever.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "tests/menus/MenuFixture.h"

using Engine::Vector3;
using Order = MenuListLayout::TransistionOrder;
using Testing::MenuFixture;

namespace {

// Times list layouts on the real-time clock and checks their order, placing and choice of items.
// Column builds a layout of four items that each fade for 0.2 s and keeps them in pieces; Watch
// then steps frames and notes when the layout and its first piece go out and when the completion
// arrives. Column adds to pieces without emptying it, so a test that builds several layouts must
// clear the list before each, or it would read items destroyed with the layout before. Counters in
// the completions show that each transition finishes once and only once.
class MenuListLayoutTest : public MenuFixture {
protected:
    // A layout with four items, each with a panel of 0.2 s, the layout with one too when asked; then one frame so
    // everything has started.
    MenuListLayout* Column(bool layoutPanel) {
        Engine::SceneObject* object = Place("column", nullptr, {0, 0, 0});
        // Added before the layout component, so the panel is there when the layout wakes.
        if (layoutPanel) AddPanel(*object, 0.2f);
        object->SetActive(false);
        auto* layout = object->AddComponent<MenuListLayout>();
        object->SetActive(true);
        // The places run from 0 down to -3, so item0 is first in the layout's order and the back
        // of pieces is the last.
        for (int i = 0; i < 4; ++i)
            pieces.push_back(Item("item" + std::to_string(i), layout->transform(), {0, -static_cast<float>(i), 0},
                                  nullptr, true));
        Step();
        return layout;
    }

    // Steps 50 ms frames of real time until `done` or two seconds; the real time of each first sighting.
    struct Sightings {
        // -1 stands for not seen yet, as 0 is a real reading: out within the call itself.
        float layoutOut = -1, firstPieceOut = -1, finished = -1;
    };
    // The flag is taken by reference because the caller's completion sets it while the frames here
    // are running.
    Sightings Watch(MenuListLayout& layout, const bool& finished) {
        Sightings seen;
        const float start = Engine::Time::realtimeSinceStartup();
        auto now = [&] { return Engine::Time::realtimeSinceStartup() - start; };
        // All forty frames of 50 ms run even after the completion, so a second one within the two
        // seconds would still be counted by the caller.
        for (int frame = 0; frame < 40; ++frame) {
            // Looked at before the frame is stepped, so whatever went out within the Dismiss call
            // reads as about 0 s.
            if (seen.layoutOut < 0 && !layout.BroughtIn) seen.layoutOut = now();
            for (MenuElement* piece : pieces)
                if (seen.firstPieceOut < 0 && !piece->BroughtIn) seen.firstPieceOut = now();
            if (seen.finished < 0 && finished) seen.finished = now();
            StepSeconds(0.05f);
        }
        return seen;
    }

    std::vector<MenuElement*> pieces;
};

}  // namespace

TEST_F(MenuListLayoutTest, PiecesAreOrderedByTheirPlaceAlongTheAxisAndPlacedAtTheSeparation) {
    auto* column = AddLayout<MenuListLayout>("column", nullptr, {0, 0, 0});
    // Made in the order 2, 0, 1, so neither the order of creation nor its reverse can pass for
    // sorting by place.
    for (float y : {2.0f, 0.0f, 1.0f}) Item("y" + std::to_string(static_cast<int>(y)), column->transform(), {0, y, 0});
    auto* row = AddLayout<MenuListLayout>("row", nullptr, {0, 0, 0}, MenuListLayout::Orientation::X);
    for (float x : {2.0f, 0.0f, 1.0f}) Item("x" + std::to_string(static_cast<int>(x)), row->transform(), {x, 0, 0});
    auto names = [](const MenuListLayout& layout) {
        std::string all;
        for (const MenuElementBase* piece : layout.orderedMenuElements()) all += piece->sceneObject()->name() + " ";
        return all;
    };
    EXPECT_EQ(names(*column), "y2 y1 y0 ") << "top first";
    EXPECT_EQ(names(*row), "x0 x1 x2 ") << "left first";

    // Negative because the list runs downwards: the three pieces land at 0, -0.5 and -1.
    column->separation = -0.5f;
    column->RepositionElements();
    std::vector<float> placed;
    for (const MenuElementBase* piece : column->orderedMenuElements()) placed.push_back(piece->transform()->localPosition().y);
    EXPECT_EQ(placed, (std::vector<float>{0, -0.5f, -1.0f}));
    EXPECT_EQ(names(*column), "y2 y1 y0 ") << "placing does not reorder: the order is the scene's";
}

TEST_F(MenuListLayoutTest, TheStagedBringInRunsOnRealTimeAndFinishesWithTheLastPiece) {
    MenuListLayout* layout = Column(false);
    layout->_transitionInGap = 0.125f;  // with frames of 1/32 s the clock's sums are exact
    // The layout has to be out first, or there would be nothing to bring in.
    layout->DismissImmediate();
    Engine::Time::timeScale(0);  // a paused game still brings its menus in
    int finished = 0;
    layout->BringIn([&finished] { ++finished; });
    // Read after BringIn with no frame between, so the first piece, started within the call, reads
    // exactly 0.
    const float start = Engine::Time::realtimeSinceStartup();
    std::vector<float> startedAt(pieces.size(), -1);
    float finishedAt = -1;
    for (int frame = 0; frame < 40; ++frame) {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (startedAt[i] < 0 && pieces[i]->BroughtIn) startedAt[i] = Engine::Time::realtimeSinceStartup() - start;
        if (finishedAt < 0 && finished) finishedAt = Engine::Time::realtimeSinceStartup() - start;
        StepSeconds(1.0f / 32);
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        // The gap is four frames of 1/32 s, so the pieces start at 0, 0.125, 0.25 and 0.375 s.
        EXPECT_FLOAT_EQ(startedAt[i], 0.125f * static_cast<float>(i));
    }
    EXPECT_EQ(finished, 1);
    // The fourth piece's panel of 0.2 s, in the first frame at or past its end: its completion is the layout's.
    EXPECT_GE(finishedAt, startedAt[3] + 0.2f);
    // The last piece starts at 0.375 s and ends at 0.575 s. Frame 18 is at 0.5625 s, too early, so
    // the completion is seen at frame 19, 0.59375 s, within one frame of the end.
    EXPECT_LT(finishedAt, startedAt[3] + 0.2f + 1.0f / 32);
}

TEST_F(MenuListLayoutTest, EachDismissalOrderFinishesOnceInItsOrder) {
    struct Case {
        Order order;
        bool layoutPanel;
        // The first two are when a dismissal starts, not when it ends. With children first and a
        // layout panel, the pieces start at 0 and fade for 0.2 s, then the layout starts at 0.2 s
        // and its own fade ends at 0.4 s.
        float layoutOut, firstPieceOut, finished;  // seconds of real time after the call
    } cases[] = {
        {Order::ChildrenThenThis, true, 0.2f, 0, 0.4f},
        {Order::ChildrenThenThis, false, 0.2f, 0, 0.2f},
        {Order::ThisThenChildren, true, 0, 0.2f, 0.4f},
        {Order::ThisThenChildren, false, 0, 0, 0.2f},  // no panel: the pieces go in the same call
        {Order::Simultanious, true, 0, 0, 0.2f},
        {Order::Simultanious, false, 0, 0, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.order) << (c.layoutPanel ? " with panel" : " without"));
        pieces.clear();
        MenuListLayout* layout = Column(c.layoutPanel);
        layout->dismissTransistionOrder = c.order;
        int finished = 0;
        bool done = false;
        layout->Dismiss([&] {
            ++finished;
            done = true;
        });
        const Sightings seen = Watch(*layout, done);
        // Sightings come once a frame, so a start may be seen up to 50 ms late, and the extra
        // millisecond covers rounding. The finish below gets two frames, as two fades in a row can
        // each end a frame late.
        EXPECT_NEAR(seen.layoutOut, c.layoutOut, 0.051f);
        EXPECT_NEAR(seen.firstPieceOut, c.firstPieceOut, 0.051f);
        EXPECT_NEAR(seen.finished, c.finished, 0.101f);
        EXPECT_EQ(finished, 1);
        Engine::Object::DestroyImmediate(layout->sceneObject());
    }
}

TEST_F(MenuListLayoutTest, APieceGoneOrSwitchedOffMidTransitionCountsAsFinished) {
    struct Case {
        const char* what;
        bool dismiss;
        bool destroy;
    } cases[] = {
        {"destroyed while dismissing", true, true},
        {"switched off while dismissing", true, false},
        {"destroyed while coming in", false, true},
        {"switched off while coming in", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pieces.clear();
        MenuListLayout* layout = Column(false);
        // A new layout is already in, so the bring-in rows put it out first.
        if (!c.dismiss) layout->DismissImmediate();
        int finished = 0;
        if (c.dismiss) layout->Dismiss([&finished] { ++finished; });
        else layout->BringIn([&finished] { ++finished; });
        // 50 ms is less than one 0.2 s fade, so the transition cannot have finished when the piece
        // goes.
        StepSeconds(0.05f);
        // A bring-in ends with its last piece, so losing that one is what could leave the
        // completion waiting for ever.
        MenuElement* last = pieces.back();
        if (c.destroy) Engine::Object::Destroy(last->sceneObject());
        else last->elementEnabled(false);
        for (int frame = 0; frame < 20 && !finished; ++frame) StepSeconds(0.05f);
        EXPECT_EQ(finished, 1);
        // Longer than the 0.2 s fade, so a late completion from the lost piece's panel would show
        // up as a second one.
        StepSeconds(0.5f);
        EXPECT_EQ(finished, 1) << "and only once";
        Engine::Object::DestroyImmediate(layout->sceneObject());
    }
}

TEST_F(MenuListLayoutTest, FirstAndDefaultItemsSkipOnlyWhatTheRulesSkip) {
    auto* column = AddLayout<MenuListLayout>("column", nullptr, {0, 0, 0});
    auto* nested = AddLayout<MenuListLayout>("nested", column->transform(), {0, 5, 0});
    Item("blocked", nested->transform(), {0, 5, 0}, [](MenuElement& item) { item._selectable = false; });
    MenuElement* label = Item("label", column->transform(), {0, 3, 0}, [](MenuElement& item) { item._selectable = false; });
    MenuElement* button = Item("button", column->transform(), {0, 2, 0});
    EXPECT_EQ(NameOf(column->GetFirstMenuElement(true)), "label")
        << "a nested layout of unselectable items is skipped; an unselectable item first in the list is not";
    // Without the skipping, the search goes into the nested layout, which is on top, and takes its
    // unselectable item.
    EXPECT_EQ(NameOf(column->GetFirstMenuElement(false)), "blocked");
    column->_defaultSelectedElement = button;
    EXPECT_EQ(column->GetDefaultSelectedElement(), button);
    // The chosen default is switched off, so the choice falls back to the first item under the
    // skipping rule: the label, although it cannot be selected.
    button->elementEnabled(false);
    EXPECT_EQ(column->GetDefaultSelectedElement(), label);
    // The button was switched off above and drops out of the count, so three items give 2.
    EXPECT_EQ(column->numElementsRecursive(), 2) << "the nested item and the label; layouts are not counted";
}
