// The value displays and small controls: a slider that keeps the drag's place, the text table's out-of-range text,
// the toggle of a delegate, the 2-D slider's knob, the default highlight and the controller proxy.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "engine/gui/GuiSlider.h"
#include "menus/DefaultButtonHighlight.h"
#include "menus/MenuControllerProxy.h"
#include "menus/SliderValueDisplayAndDelegate.h"
#include "menus/StringValueDisplay.h"
#include "menus/ToggleValueDisplay.h"
#include "menus/TwoDimentionalSlider.h"
#include "tests/menus/MenuFixture.h"

using Engine::PointerEventKind;
using Engine::Vector2;
using Engine::Vector3;
using Testing::MenuFixture;

namespace {

// The tests build small object trees by hand and feed pointer events straight into a control's
// OnInput, so no ray cast or real pointer is involved. Each event must therefore carry the hit
// that its test depends on.
class ValueDisplayTest : public MenuFixture {
protected:
    // Only the kind is set. A test whose control looks at the collider or the point fills in the
    // hit itself, while the press and release of the highlight test go without one.
    static Engine::PointerEvent Event(PointerEventKind kind) {
        Engine::PointerEvent event;
        event.kind = kind;
        return event;
    }
};

}  // namespace

TEST_F(ValueDisplayTest, ADraggedSliderStaysWhereThePointerPutItUntilTheValueMovesIt) {
    Engine::SceneObject* sliderObject = Engine::SceneObject::Create("slider");
    sliderObject->AddComponent<Engine::BoxCollider>()->size({100, 10, 1});
    auto* slider = sliderObject->AddComponent<Engine::GuiSlider>();
    slider->width = 100;
    // The object is inactive while the display is added, so the display already has its slider
    // when it first becomes active.
    sliderObject->SetActive(false);
    auto* display = sliderObject->AddComponent<SliderValueDisplayAndDelegate>();
    display->_slider = slider;
    sliderObject->SetActive(true);
    MenuElement* item = Item("volume", nullptr, {0, 0, 0}, [&](MenuElement& e) {
        e._type = MenuElementType::Ranged;
        e.rangedOptions.maxValue = 10;
        e._valueDisplay = display;
    });
    // The link runs both ways. The item needs the display while it is being set up, so the display
    // can be given its item only afterwards.
    display->_element = item;
    Step(2);

    Engine::PointerEvent drag = Event(PointerEventKind::Drag);
    drag.hit.collider = slider->collider();
    // The collider is 100 wide and centred on the origin, so x = -4 lies 46 units from the left
    // edge. Over a range of 0 to 10 that is 4.6, which the item stores as 4.
    drag.hit.point = {-4, 0, 0};  // 0.46 along the slider's width
    slider->OnInput(drag);
    EXPECT_EQ(item->intValue(), 4) << "the fraction is dropped";
    // Writing the stored 4 back would pull the slider to 0.4, making it jump away from the pointer
    // in the middle of a drag.
    EXPECT_FLOAT_EQ(slider->value(), 0.46f) << "no write-back while dragging";
    drag.kind = PointerEventKind::Release;
    slider->OnInput(drag);
    EXPECT_EQ(item->intValue(), 4);
    EXPECT_FLOAT_EQ(slider->value(), 0.46f) << "a release that changes nothing leaves it";
    // A change that comes from the item rather than the pointer does reach the slider: 5 of 10
    // puts it at 0.5.
    item->OnCycleNext(true);
    EXPECT_EQ(item->intValue(), 5);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
}

// The table is indexed by the value minus the item's lowest value, so changing the minimum shifts
// which text belongs to a value. With a minimum of 1, value 3 takes index 2, "Hard".
TEST_F(ValueDisplayTest, TheTextTableNeverReadsOutsideItself) {
    Engine::SceneObject* textObject = Engine::SceneObject::Create("value");
    auto* text = textObject->AddComponent<Engine::GuiText>();
    auto* display = textObject->AddComponent<StringValueDisplay>();
    display->_text = text;
    display->_valueTextsFromMinValue = {"Easy", "Normal", "Hard"};
    MenuElement* item = Item("difficulty", nullptr, {0, 0, 0}, [&](MenuElement& e) {
        e._type = MenuElementType::Ranged;
        e.rangedOptions.minValue = 1;
        e.rangedOptions.maxValue = 3;
        e._valueDisplay = display;
    });
    EXPECT_EQ(text->text(), "Easy");
    item->intValue(3);
    EXPECT_EQ(text->text(), "Hard");
    // The maximum goes up first so that 4 is a legal value for the item although the table has
    // only three texts. Its index is 4 - 1 = 3, and the message gives that index and the table's
    // size.
    item->maxValue(4);
    item->intValue(4);
    EXPECT_EQ(text->text(), "INDEX OUT OF RANGE! (3/3)");
    item->minValue(2);
    item->RefreshValueDisplay();  // the value itself did not change
    EXPECT_EQ(text->text(), "Hard") << "counted from the lowest value: 4 is the third from 2";
    item->intValue(2);
    EXPECT_EQ(text->text(), "Easy");
}

// The display belongs to the forwarder and reads the forwarder's own boolean, not that of the
// target it delegates to. Switching the target on therefore still shows the off sprite.
TEST_F(ValueDisplayTest, TheToggleOfADelegateFollowsTheDelegatesOwnValue) {
    Engine::SceneObject* toggleObject = Engine::SceneObject::Create("toggle");
    auto* on = Engine::SceneObject::Create("on")->AddComponent<Engine::GuiSprite>();
    auto* off = Engine::SceneObject::Create("off")->AddComponent<Engine::GuiSprite>();
    toggleObject->SetActive(false);
    auto* display = toggleObject->AddComponent<ToggleValueDisplay>();
    display->onSprite = on;
    display->offSprite = off;
    toggleObject->SetActive(true);
    Step();
    EXPECT_TRUE(on->IsHidden());
    EXPECT_TRUE(off->IsHidden()) << "both hidden until the first change";
    MenuElement* target = Item("target", nullptr, {0, 0, 0}, [](MenuElement& e) { e._type = MenuElementType::Boolean; });
    MenuElement* forwarder = Item("forwarder", nullptr, {0, 0, 0}, [&](MenuElement& e) {
        e._type = MenuElementType::Delegate;
        e.delegateOptions.delegateToMenuElement = target;
        e._valueDisplay = display;
    });
    target->booleanValue(true);
    // The display is attached to the forwarder alone, so the forwarder is told to refresh after
    // its target has changed.
    forwarder->UpdateText();
    EXPECT_TRUE(on->IsHidden()) << "the delegate's own value is still off";
    EXPECT_FALSE(off->IsHidden());
}

TEST_F(ValueDisplayTest, TheKnobMovesOnlyForDragsOnItsOwnAreaAndWithinItsBounds) {
    Engine::SceneObject* area = Engine::SceneObject::Create("area");
    area->AddComponent<Engine::BoxCollider>()->size({200, 100, 1});
    auto* control = area->AddComponent<Engine::GuiButton>();
    Engine::SceneObject* other = Engine::SceneObject::Create("other");
    auto* otherCollider = other->AddComponent<Engine::BoxCollider>();
    auto* knob = Place("knob", area->transform(), {0, 0, 0})->AddComponent<Engine::GuiSprite>();
    area->SetActive(false);
    auto* slider = area->AddComponent<TwoDimentionalSlider>();
    slider->_control = control;
    slider->_knob = knob;
    // The bounds match the 200 by 100 collider centred on the area, so the knob can reach each
    // edge but not pass it.
    slider->_minPosition = {-100, -50};
    slider->_maxPosition = {100, 50};
    area->SetActive(true);
    Step();
    // The count runs through the whole test, so each later check also shows that the ignored
    // events in between raised nothing.
    int raised = 0;
    slider->OnValueChanged.AddListener([&raised](TwoDimentionalSlider*) { ++raised; });

    slider->SliderPosition(Vector2(0, 0));
    EXPECT_EQ(raised, 0) << "the same position raises nothing";
    // The depth of 5 is there to be overwritten: moving the slider sets the knob's whole local
    // position, with z back at 0.
    knob->transform()->localPosition({0, 0, 5});
    slider->SliderPosition(Vector2(10, 20));
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(knob->transform()->localPosition(), Vector3(10, 20, 0));

    Engine::PointerEvent drag = Event(PointerEventKind::Drag);
    drag.hit.collider = otherCollider;
    drag.hit.point = {40, 40, 0};
    control->OnInput(drag);
    EXPECT_EQ(slider->SliderPosition(), Vector2(10, 20)) << "a ray on another collider";
    drag.hit.collider = control->collider();
    // Only x is out of bounds: 300 is cut to 100, while -30 lies between -50 and 50 and is kept.
    drag.hit.point = {300, -30, 0};
    control->OnInput(drag);
    EXPECT_EQ(slider->SliderPosition(), Vector2(100, -30)) << "clamped into its bounds";
    EXPECT_EQ(raised, 2);
    // The copy keeps the control's own collider, and the new point is within bounds, so the
    // event's kind is the only reason left to ignore it.
    Engine::PointerEvent tap = drag;
    tap.kind = PointerEventKind::Tap;
    tap.hit.point = {0, 0, 0};
    control->OnInput(tap);
    EXPECT_EQ(slider->SliderPosition(), Vector2(100, -30)) << "only drags move it";
}

TEST_F(ValueDisplayTest, TheDefaultHighlightLightsTheButtonWhileItIsHeld) {
    auto material = std::make_unique<Engine::Material>("button");
    MenuElement* item = Item("item", nullptr, {0, 0, 0}, [](MenuElement& e) { e._useDefaultHighlight = true; });
    item->sceneObject()->AddComponent<Engine::MeshRenderer>()->sharedMaterial(material.get());
    // The test never adds the highlight component itself; the item's flag brings it in, and it is
    // looked for only after this step.
    Step();
    ASSERT_NE(item->GetComponent<DefaultButtonHighlight>(), nullptr);
    // The colour is read afresh through the renderer on each call, not from the material made
    // above, so it is the one the item is drawn with.
    auto colour = [&] { return item->GetComponent<Engine::Renderer>()->material()->color(); };
    const Engine::Color white{1, 1, 1, 1}, grey{0.5f, 0.5f, 0.5f, 1};
    item->control()->OnInput(Event(PointerEventKind::Press));
    EXPECT_EQ(colour(), white);
    item->control()->OnInput(Event(PointerEventKind::ReleaseOff));
    EXPECT_EQ(colour(), grey);
    item->RenderButtonDown();
    EXPECT_EQ(colour(), white) << "the look of a press without one";
    item->RenderButtonUp();
    EXPECT_EQ(colour(), grey);
}

// The recorder takes the controller's place and logs what the proxy sends, with the menu's name as
// the argument. The whole list is compared, so an extra, missing or reordered message fails the
// test. In each pair the controller hears before the menu's own message is logged.
TEST_F(ValueDisplayTest, TheProxyPassesItsMenusShowingAndHidingToTheController) {
    Engine::SceneObject* controller = Engine::SceneObject::Create("controller");
    auto* recorder = controller->AddComponent<Testing::MessageRecorder>();
    Menu* menu = AddLayout<Menu>("menu", nullptr, {0, 0, 0});
    Item("item", menu->transform(), {0, 0, 0});
    auto* proxy = menu->sceneObject()->AddComponent<MenuControllerProxy>();
    proxy->_thisMenu = menu;
    proxy->_menuController = recorder;
    ShowOnManager(menu);
    menu->Dismiss(nullptr);
    Step();
    EXPECT_EQ(messages, (std::vector<std::string>{"controller:OnProxyMenuHidden menu", "menu:OnMenuHidden",
                                                  "controller:OnProxyMenuShown menu", "menu:OnMenuShown",
                                                  "controller:OnProxyMenuHidden menu", "menu:OnMenuHidden"}))
        << "hidden at its start, shown when it comes in, hidden when it has gone";
}
