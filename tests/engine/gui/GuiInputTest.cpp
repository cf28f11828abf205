// The toolkit driven through the engine's injected pointer input, frame by frame: the UI manager's rays over its
// cameras, the pointer event kinds a control receives, the method named in the scene, listeners, sliders and text
// fields, and made-up events.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiButton.h"
#include "engine/gui/GuiPanel.h"
#include "engine/gui/GuiSlider.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"
#include "engine/gui/GuiTextField.h"
#include "engine/gui/UIManager.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/rendering/Camera.h"
#include "engine/testing/EngineTest.h"
#include "tests/engine/gui/SampleFont.h"

namespace {

using Engine::PointerEvent;
using Engine::PointerEventKind;
using Engine::Vector2;
using Engine::Vector3;
using K = PointerEventKind;

// A menu controller whose parameterless method a button names.
class MenuTarget : public Engine::Behaviour {
public:
    // Counts the calls made through the button's named method. The table test sets it back to 0
    // before each row, while the other tests count from the start.
    int pressed = 0;
    // Optional log shared with a test's listeners, so that one vector shows whether the method or
    // a listener ran first. While it is null the method only counts. It points at a vector the
    // test owns, which has to outlive the presses.
    std::vector<std::string>* order = nullptr;
    void OnPressed() {
        ++pressed;
        if (order) order->push_back("method");
    }
    // Registered like OnPressed but with a parameter, so that a button naming it shows what
    // happens when a name exists and its signature does not fit.
    void Takes(int) {}
    // The string given to Define is the type name the scene text further down uses for this
    // component, so the two have to change together. The Message entries are what makes a method
    // reachable by name.
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<MenuTarget, Engine::Behaviour>("GuiInputTestTarget")
                                     .Message("OnPressed", &MenuTarget::OnPressed)
                                     .Message("Takes", &MenuTarget::Takes);
        return info;
    }
};

// Sets up one UI manager, one camera and one button whose listener records the event kinds it
// gets. The camera is orthographic, centred on a 1024 x 768 screen with a half height of 384, so
// one world unit is one pixel and a touch at (200, 200) meets the box placed at world (200, 200).
// The positions in the tests rest on this.
class GuiInputTest : public Engine::Testing::EngineTest {
protected:
    // The box is centred here, so it covers 150 to 250 on both axes; the touch positions in the
    // tests are chosen against those edges.
    static constexpr Vector2 ButtonAt{200, 200};  // a 100 x 100 box
    // With a width of 200 the slider runs from x 500 to x 700, which gives the values 0 and 1.
    static constexpr Vector2 SliderAt{600, 200};  // 200 wide

    Engine::UIManager* manager = nullptr;
    Engine::Camera* camera = nullptr;
    Engine::GuiButton* button = nullptr;
    MenuTarget* target = nullptr;
    // Kinds heard by the button's own listener, in order of arrival. Events that go to other
    // controls or to nothing do not show up here.
    std::vector<K> received;

    void SetUp() override {
        EngineTest::SetUp();
        Engine::RegisterType<MenuTarget>();
        Engine::Screen::SetResolution(1024, 768);
        manager = Engine::SceneObject::Create("UIManager")->AddComponent<Engine::UIManager>();
        camera = Engine::SceneObject::Create("UICamera")->AddComponent<Engine::Camera>();
        // Half the resolution in x and y makes world and screen coordinates agree. The 10 units in
        // front of the controls matter to the ray depth test: a box 1 deep at z 0 has its front
        // face 9.5 away.
        camera->transform()->position(Vector3(512, 384, -10));
        camera->orthographic = true;
        camera->orthographicSize = 384;
        manager->AddUICamera(camera, 0xFFFFFFFFu, Engine::Infinity);
        button = Box("Button", ButtonAt, {100, 100})->AddComponent<Engine::GuiButton>();
        target = Engine::SceneObject::Create("Menu")->AddComponent<MenuTarget>();
        button->scriptWithMethodToInvoke = target;
        button->methodToInvoke = "OnPressed";
        button->AddInputDelegate([this](const PointerEvent& e) { received.push_back(e.kind); });
        // Runs one frame with the objects in place before the test body queues input of its own.
        Step();
    }

    // Makes an object with a collider of the given size in pixels, centred on the point. The
    // collider is already there when the caller adds a control to the returned object, and it is
    // what the manager's rays meet.
    static Engine::SceneObject* Box(const std::string& name, Vector2 at, Vector2 size) {
        Engine::SceneObject* object = Engine::SceneObject::Create(name);
        object->transform()->position(Vector3(at.x, at.y, 0));
        object->AddComponent<Engine::BoxCollider>()->size(Vector3(size.x, size.y, 1));
        return object;
    }

    // Queues one touch state and runs one frame, so the resulting events have been delivered when
    // it returns. Two calls never share a frame, which lets the tests list exactly one step per
    // call.
    void Touch(int finger, Vector2 at, Engine::TouchPhase phase) {
        Engine::Input::QueueTouch(Engine::Touch{finger, at, phase});
        Step();
    }
};

TEST_F(GuiInputTest, ATouchGivesTheControlItCameDownOnEachKindAndATapInvokesTheNamedMethod) {
    using P = Engine::TouchPhase;
    struct Move {
        Vector2 at;
        P phase;
    };
    struct Case {
        const char* name;
        std::vector<Move> moves;
        std::vector<K> expected;
        // How often the named method runs. It is 1 in just the rows that end in a Tap, since the
        // button keeps its default moment of invoking here.
        int invoked;
    };
    // What separates a tap from a release is how far the touch went and whether it left the box. A
    // slide by (4, 3) is 5 pixels and still taps; one by (50, 10) is about 51 pixels and releases.
    // A touch that left and came back to its starting point releases too, so leaving is remembered
    // even when the final distance is 0. A cancelled touch ends like a lifted one.
    const std::vector<Case> cases = {
        {"press and lift", {{{200, 200}, P::Began}, {{200, 200}, P::Ended}}, {K::Press, K::Tap}, 1},
        {"a small slide still taps",
         {{{200, 200}, P::Began}, {{204, 203}, P::Moved}, {{204, 203}, P::Ended}},
         {K::Press, K::Drag, K::Tap},
         1},
        {"a drag on it releases",
         {{{180, 200}, P::Began}, {{230, 210}, P::Moved}, {{230, 210}, P::Ended}},
         {K::Press, K::Drag, K::Release},
         0},
        {"off and back on is no tap",
         {{{200, 200}, P::Began}, {{400, 200}, P::Moved}, {{200, 200}, P::Moved}, {{200, 200}, P::Ended}},
         {K::Press, K::MoveOff, K::Drag, K::Release},
         0},
        {"lifted off it",
         {{{200, 200}, P::Began}, {{400, 400}, P::Moved}, {{400, 400}, P::Ended}},
         {K::Press, K::MoveOff, K::ReleaseOff},
         0},
        {"came down elsewhere", {{{400, 400}, P::Began}, {{200, 200}, P::Moved}, {{200, 200}, P::Ended}}, {}, 0},
        {"cancelled on it", {{{200, 200}, P::Began}, {{200, 200}, P::Canceled}}, {K::Press, K::Tap}, 1},
    };
    for (const Case& c : cases) {
        // The fixture is shared by the rows, so what the last one left is cleared. The touch
        // itself needs no reset, because each row finishes with Ended or Canceled and frees finger
        // 3.
        received.clear();
        target->pressed = 0;
        for (const Move& m : c.moves)
            Touch(3, m.at, m.phase);
        EXPECT_EQ(received, c.expected) << c.name;
        EXPECT_EQ(target->pressed, c.invoked) << c.name;
    }
}

TEST_F(GuiInputTest, TheEventCarriesItsPositionsAndTheRayHit) {
    // Holds a copy of the newest event, so the fields can be checked after the listener has
    // returned.
    PointerEvent last;
    button->AddInputDelegate([&](const PointerEvent& e) { last = e; });
    Touch(1, {190, 210}, Engine::TouchPhase::Began);
    EXPECT_EQ(last.kind, K::Press);
    EXPECT_EQ(last.pointerId, 1);
    EXPECT_TRUE(last.isTouch);
    EXPECT_EQ(last.camera, camera);
    EXPECT_EQ(last.hit.collider, button->collider());
    EXPECT_NEAR(last.hit.point.x, 190, 1e-3);
    EXPECT_NEAR(last.hit.point.y, 210, 1e-3);
    EXPECT_EQ(last.target, button);
    Touch(1, {230, 215}, Engine::TouchPhase::Moved);
    EXPECT_EQ(last.kind, K::Drag);
    // The press position stays where the finger came down while the event moves on. Delta is (230
    // - 190, 215 - 210) = (40, 5); with a single move, the step since the last frame and the way
    // since the press are the same.
    EXPECT_EQ(last.pressPosition, (Vector2{190, 210}));
    EXPECT_EQ(last.delta, (Vector2{40, 5}));
}

// The position is queued once and holds for the later frames. The hover gives one Move, and the
// two frames in which only the button changes add no further Move.
TEST_F(GuiInputTest, TheMouseHoversMovesAndTaps) {
    Engine::Input::QueueMousePosition({200, 200});
    Step();
    Engine::Input::QueueMouseButton(0, true);
    Step();
    Engine::Input::QueueMouseButton(0, false);
    Step();
    EXPECT_EQ(received, (std::vector<K>{K::Move, K::Press, K::Tap}));
    EXPECT_EQ(target->pressed, 1);
}

TEST_F(GuiInputTest, CamerasAreCastInOrderWithTheirMaskAndRayDepth) {
    button->sceneObject()->layer(5);
    struct Case {
        std::uint32_t mask;
        float depth;
        bool hits;
    };
    // The button is on layer 5, so the first two masks let it through and shut it out. The last
    // two vary the depth around the 9.5 units to the front face: 5 stops short of it and 11
    // reaches it.
    for (const Case& c : {Case{1u << 5, Engine::Infinity, true}, Case{~(1u << 5), Engine::Infinity, false},
                          Case{0xFFFFFFFFu, 5, false}, Case{0xFFFFFFFFu, 11, true}}) {
        // The camera has to go before it is added with new settings. Adding does not replace an
        // entry, so the one from the row before would stay listed and could still hit the button.
        manager->RemoveUICamera(camera);
        ASSERT_TRUE(manager->uiCameras().empty());
        manager->AddUICamera(camera, c.mask, c.depth);
        EXPECT_EQ(manager->Raycast({200, 200}).target == button, c.hits) << c.mask << " " << c.depth;
    }
    // A second camera placed first sees a panel in front of the button and takes the ray.
    auto* front = Engine::SceneObject::Create("FrontCamera")->AddComponent<Engine::Camera>();
    // Same place and size as the fixture's camera, so both send the same ray through a screen
    // point and differ only in mask, depth and place in the list.
    front->transform()->position(Vector3(512, 384, -10));
    front->orthographic = true;
    front->orthographicSize = 384;
    Engine::SceneObject* cover = Box("Cover", ButtonAt, {100, 100});
    cover->layer(7);
    cover->transform()->position(Vector3(200, 200, 20));  // behind the button for one camera's depth order
    // The last argument is the place in the list: 0 puts this camera ahead of the fixture's. Its
    // mask holds layer 7 alone, so it sees the cover and not the button.
    manager->AddUICamera(front, 1u << 7, Engine::Infinity, 0);
    EXPECT_EQ(manager->uiCameras().front().camera.get(), front);
    EXPECT_EQ(manager->Raycast({200, 200}).hit.collider, cover->GetComponent<Engine::Collider>());
    // The cover has a collider and no control, so the hit is reported without a target. The
    // fixture's camera, next in the list with depth 11, would reach the button, but the first
    // camera's hit ends the search.
    EXPECT_EQ(manager->Raycast({200, 200}).target, nullptr);

    manager->AddUICamera(front, 1u << 7, 1);  // listed twice; removal takes the first
    EXPECT_TRUE(manager->RemoveUICamera(front));
    // The list was front, fixture camera, front with depth 1. Taking out the first leaves two
    // entries, and the depth of 1 at the back shows which of the twins stayed. After the second
    // removal none is left, so the third answers false.
    ASSERT_EQ(manager->uiCameras().size(), 2u);
    EXPECT_EQ(manager->uiCameras().back().rayDepth, 1);
    EXPECT_TRUE(manager->RemoveUICamera(front));
    EXPECT_FALSE(manager->RemoveUICamera(front));
}

TEST_F(GuiInputTest, AMadeUpTapRunsTheMethodThenTheListenersAndAnOffControlTakesNothing) {
    std::vector<std::string> order;
    target->order = &order;
    button->AddInputDelegate([&](const PointerEvent& e) {
        order.push_back("listener");
        EXPECT_EQ(e.target, button);
        // No ray is cast for a made-up tap, so a listener must be ready for an event that names
        // its target but has no collider.
        EXPECT_EQ(e.hit.collider, nullptr);
    });
    button->Tap();
    EXPECT_EQ(order, (std::vector<std::string>{"method", "listener"}));

    // Two separate switches are tried one after the other. With controlIsEnabled off, neither a
    // made-up tap nor a real touch gets through; it is then turned on again so that the next tap
    // is held back by enabled alone. The count stays at the 1 from the first tap.
    button->controlIsEnabled = false;
    button->Tap();
    Touch(0, ButtonAt, Engine::TouchPhase::Began);
    Touch(0, ButtonAt, Engine::TouchPhase::Ended);
    button->controlIsEnabled = true;
    button->enabled(false);
    button->Tap();
    EXPECT_EQ(target->pressed, 1);

    // A name the target does not have, or one that wants a parameter, is logged; the listeners still run.
    button->enabled(true);
    // Takes is registered, yet a tap has no int to pass, so it is reported in the same words as a
    // name that does not exist.
    for (const char* name : {"Missing", "Takes"}) {
        order.clear();
        button->methodToInvoke = name;
        button->Tap();
        EXPECT_TRUE(log().Contains(std::string("has no method ") + name, Engine::LogLevel::Error)) << name;
        EXPECT_EQ(order, (std::vector<std::string>{"listener"})) << name;
    }
}

TEST_F(GuiInputTest, AListenerThatRemovesItselfWhileInvokedMissesOnlyLaterEvents) {
    int selfRemoving = 0;
    int other = 0;
    // Declared before it is given its function, because the lambda captures it by reference in
    // order to remove itself. The variable must therefore live as long as the listener can be
    // called.
    Engine::GuiControl::InputDelegate once;
    once = Engine::GuiControl::InputDelegate([&](const PointerEvent&) {
        ++selfRemoving;
        button->RemoveInputDelegate(once);
    });
    button->AddInputDelegate(once);
    // Added after the self-removing listener, so it comes next in the list while the one before it
    // is being taken out. A count of 2, for Press and Tap, shows that it was not skipped during
    // that call.
    button->AddInputDelegate([&](const PointerEvent&) { ++other; });
    Touch(0, ButtonAt, Engine::TouchPhase::Began);
    Touch(0, ButtonAt, Engine::TouchPhase::Ended);
    EXPECT_EQ(selfRemoving, 1);
    EXPECT_EQ(other, 2);
}

TEST_F(GuiInputTest, ManagerListenersSeeEveryEventAndTheMissesApart) {
    std::vector<K> all;
    std::vector<K> misses;
    manager->AddMouseTouchPtrListener([&](const PointerEvent& e) { all.push_back(e.kind); });
    manager->AddNonUIHitDelegate([&](const PointerEvent& e) { misses.push_back(e.kind); });
    Touch(0, ButtonAt, Engine::TouchPhase::Began);
    Touch(0, ButtonAt, Engine::TouchPhase::Ended);
    // Nothing stands at (900, 700), so this press goes to both lists, while the two events on the
    // button reach only the first.
    Touch(1, {900, 700}, Engine::TouchPhase::Began);
    EXPECT_EQ(all, (std::vector<K>{K::Press, K::Tap, K::Press}));
    EXPECT_EQ(misses, (std::vector<K>{K::Press}));
}

TEST_F(GuiInputTest, ASliderFollowsThePointerAlongItsWidthAndTellsItsListeners) {
    auto* slider = Box("Volume", SliderAt, {200, 40})->AddComponent<Engine::GuiSlider>();
    // The width used to turn a position into a value is a field of its own, not read from the
    // collider. Here both are 200, so the whole value range can be touched.
    slider->width = 200;
    std::vector<float> heard;
    slider->AddValueChangedDelegate([&](Engine::GuiSlider* s) { heard.push_back(s->value()); });
    Step();
    Touch(2, {550, 200}, Engine::TouchPhase::Began);  // a quarter along
    Touch(2, {650, 205}, Engine::TouchPhase::Moved);
    Touch(2, {690, 205}, Engine::TouchPhase::Moved);
    Touch(2, {900, 205}, Engine::TouchPhase::Moved);  // off the slider: no value from there
    Touch(2, {900, 205}, Engine::TouchPhase::Ended);
    // Each value is (x - 500) / 200: 550 gives 0.25, 650 gives 0.75 and 690 gives 0.95. The move
    // to 900 is off the box, and neither it nor the lift there adds a value.
    EXPECT_EQ(heard, (std::vector<float>{0.25f, 0.75f, 0.95f}));

    heard.clear();
    // The slider starts from 0.95. 2 is clamped to 1 and heard, 1 is then no change, -1 is clamped
    // to 0 and heard, and the NaN is ignored, leaving the value at 0.
    for (float v : {2.0f, 1.0f, -1.0f, std::nanf("")})
        slider->SetValue(v);
    EXPECT_EQ(heard, (std::vector<float>{1.0f, 0.0f}));  // clamped; no change, no call
    slider->Tap();                                       // a made-up event has no point: the value stays
    EXPECT_EQ(slider->value(), 0);
}

// The slider's fill runs from its left end to the value and its handle stands at the value, from its first frame on.
TEST_F(GuiInputTest, ASlidersFillAndHandleFollowItsValue) {
    Engine::SceneObject* object = Engine::SceneObject::Create("Volume");
    auto* slider = object->AddComponent<Engine::GuiSlider>();
    slider->width = 200;
    Engine::SceneObject* fill = Engine::SceneObject::Create("Fill");
    fill->transform()->SetParent(object->transform(), false);
    // The depth of 0.1 and the bar's height of 8 are set to values the slider has no reason to
    // write, so the checks below show that it changes only the width and x.
    fill->transform()->localPosition({0, 0, 0.1f});
    auto* bar = fill->AddComponent<Engine::GuiSprite>();
    bar->SetSize(0, 8);
    Engine::SceneObject* handle = Engine::SceneObject::Create("Handle");
    handle->transform()->SetParent(object->transform(), false);
    slider->fill = bar;
    slider->handle = handle->transform();
    slider->SetValue(0.5f);
    Step();
    struct Case {
        float value, fillWidth, fillX, handleX;
    };
    // The bar is placed by its centre, so its x is -100 plus half its width, and the handle's x is
    // -100 + 200 * value. For 0.25 that is a width of 50, x -75 and handle -50. The first row
    // repeats the value already set, so it checks what the first frame left in place.
    for (const Case& c : {Case{0.5f, 100, -50, 0}, Case{0, 0, -100, -100}, Case{1, 200, 0, 100}, Case{0.25f, 50, -75, -50}}) {
        SCOPED_TRACE(c.value);
        slider->SetValue(c.value);
        EXPECT_FLOAT_EQ(bar->width(), c.fillWidth);
        EXPECT_FLOAT_EQ(bar->height(), 8);
        EXPECT_FLOAT_EQ(fill->transform()->localPosition().x, c.fillX);
        EXPECT_FLOAT_EQ(fill->transform()->localPosition().z, 0.1f) << "its depth in the slider stays";
        EXPECT_FLOAT_EQ(handle->transform()->localPosition().x, c.handleX);
    }
}

TEST_F(GuiInputTest, ATextFieldValidatesEveryTextAndTakesTheFocusOnATap) {
    auto* field = Box("Name", {400, 600}, {300, 40})->AddComponent<Engine::GuiTextField>();
    // The limit counts characters, not bytes, so the two-byte letter used below takes up one of
    // the six.
    field->maxLength = 6;
    int changes = 0;
    field->AddChangeDelegate([&](Engine::GuiTextField*) { ++changes; });
    // Upper-cases the text and keeps the insertion point where it was asked for.
    std::vector<int> askedAt;
    // The delegate gets the whole proposed text and the insertion point by reference, counted in
    // characters, and what it returns becomes the text. It runs before the text is cut to
    // maxLength.
    field->SetValidationDelegate([&](Engine::GuiTextField* f, std::string text, int& at) {
        EXPECT_EQ(f, field);
        askedAt.push_back(at);
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    });
    Step();

    field->Text("bob");
    EXPECT_EQ(field->text(), "BOB");
    EXPECT_EQ(field->insertionPoint(), 3);
    field->Text("BOB");
    EXPECT_EQ(changes, 1);  // the same text again is no change

    EXPECT_FALSE(field->hasFocus());
    Touch(0, {400, 600}, Engine::TouchPhase::Began);
    Touch(0, {400, 600}, Engine::TouchPhase::Ended);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(manager->FocusObject(), field);

    field->InsertText("\xC3\xA9z");  // two characters, one of two bytes
    EXPECT_EQ(field->text(), "BOB\xC3\xA9Z");
    EXPECT_EQ(field->insertionPoint(), 5);
    field->InsertText("long tail");
    EXPECT_EQ(field->text(), "BOB\xC3\xA9ZL");  // cut at six characters
    EXPECT_EQ(field->insertionPoint(), 6);
    // The insertion point stands after the L, so the two calls take away L and then Z, and the
    // point goes from 6 to 5 to 4.
    field->Backspace();
    field->Backspace();
    EXPECT_EQ(field->text(), "BOB\xC3\xA9");  // the two-byte character stays whole
    // One entry for each text offered, even for the second BOB that changed nothing. The 14 is 5
    // plus the nine characters of the long insertion, asked before the cut; the last two come from
    // the backspaces.
    EXPECT_EQ(askedAt, (std::vector<int>{3, 3, 5, 14, 5, 4}));

    // A delegate that answers an insertion point outside the text leaves it at the nearest end.
    field->SetValidationDelegate([](Engine::GuiTextField*, std::string text, int& at) {
        at = 40;
        return text;
    });
    // The text stays in lower case, which shows that the new delegate took the place of the
    // upper-casing one. The 40 it answers is brought back to 2, the length of the text.
    field->Text("ab");
    EXPECT_EQ(field->insertionPoint(), 2);

    const int before = changes;
    field->editable = false;
    field->InsertText("x");
    field->Backspace();
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(changes, before);
    // The field still has the focus from the earlier tap. It is taken away first, so that the last
    // check shows a field that is not editable does not gain it.
    manager->FocusObject(nullptr);
    field->Tap();
    EXPECT_FALSE(field->hasFocus());
}

TEST_F(GuiInputTest, TheManagerIsFoundWhileItLivesAndTheAnimatorWithIt) {
    EXPECT_EQ(Engine::UIManager::instance(), manager);
    EXPECT_TRUE(Engine::UIManager::AnimatorExists());
    // A further manager does not push out the one already found, and destroying it changes nothing
    // either. The look-up moves on only when the current one goes.
    auto* second = Engine::SceneObject::Create("Second")->AddComponent<Engine::UIManager>();
    EXPECT_EQ(Engine::UIManager::instance(), manager);
    // The frame after each Destroy is part of the sequence: the checks look at the state once the
    // removal has been carried out.
    Engine::Object::Destroy(second->sceneObject());
    Step();
    EXPECT_EQ(Engine::UIManager::instance(), manager);
    second = Engine::SceneObject::Create("Third")->AddComponent<Engine::UIManager>();
    Engine::Object::Destroy(manager->sceneObject());
    Step();
    EXPECT_EQ(Engine::UIManager::instance(), second);  // the next one takes over
    Engine::Object::Destroy(second->sceneObject());
    Step();
    EXPECT_FALSE(Engine::UIManager::Exists());
    EXPECT_FALSE(Engine::UIManager::AnimatorExists());
}

// The toolkit's components as a scene file writes them: a button naming its target's method, a panel's transition and
// a text with the sample font, read through their registrations and then driven by touches.
TEST_F(GuiInputTest, ControlsPanelsAndTextsBuiltFromASceneFileWorkByTheirFieldNames) {
    ASSERT_NE(Testing::LoadSampleFont(), nullptr);  // points the resources at the source tree's assets
    // Components are named by their registered type, enum values by name, and the button's target
    // by the name of its object. Renaming a type or field in the code breaks this text without a
    // compile error.
    const std::string scene = R"({"objects":[
        {"name":"Menu","components":[{"type":"GuiInputTestTarget"}]},
        {"name":"Camera","position":{"x":512,"y":384,"z":-10},
         "components":[{"type":"Camera","orthographic":true,"orthographicSize":384},{"type":"UIManager"}]},
        {"name":"Ok","position":{"x":700,"y":500,"z":0},"components":[
            {"type":"BoxCollider","size":{"x":80,"y":40,"z":1}},
            {"type":"GuiButton","scriptWithMethodToInvoke":{"object":"Menu"},"methodToInvoke":"OnPressed",
             "whenToInvoke":"Press"},
            {"type":"GuiPanel","bringInForward":{"animations":[
                {"kind":"Scale","duration":0.5,"startValue":{"x":0,"y":0,"z":0},"endValue":{"x":2,"y":2,"z":2}}]}},
            {"type":"GuiText","_text":"RGBA(1, 0, 0, 1)Ok[br]Go","font":{"asset":"Fonts/GuiSans"},
             "alignment":"Center","characterSize":2}]}]})";
    Engine::SceneManager::Register("GuiScene",
                                   [scene] { Engine::SceneFile::BuildFromText(scene, "Scenes/GuiScene.json"); });
    Engine::SceneManager::LoadScene("GuiScene");
    Step(2);
    // Objects are looked up by name from here on. The fixture's manager, button and target
    // pointers belong to the replaced scene and must not be used after the load.
    Engine::SceneObject* ok = Engine::SceneObject::Find("Ok");
    Engine::SceneObject* menu = Engine::SceneObject::Find("Menu");
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(menu, nullptr);
    auto* sceneManager = Engine::SceneObject::Find("Camera")->GetComponent<Engine::UIManager>();
    // The scene text gives the manager no camera to cast from, so one is added here before the
    // touch.
    sceneManager->AddUICamera(Engine::SceneObject::Find("Camera")->GetComponent<Engine::Camera>(), 0xFFFFFFFFu,
                              Engine::Infinity);
    // Loading the scene took the fixture's objects away: the scene's manager is the live one now.
    EXPECT_EQ(Engine::UIManager::instance(), sceneManager);
    auto* okButton = ok->GetComponent<Engine::GuiButton>();
    EXPECT_EQ(okButton->whenToInvoke, K::Press);
    // The button was set to invoke on Press, so the method has already run when the finger comes
    // down and no lift is needed.
    Touch(0, {700, 500}, Engine::TouchPhase::Began);
    EXPECT_EQ(menu->GetComponent<MenuTarget>()->pressed, 1);

    auto* text = ok->GetComponent<Engine::GuiText>();
    // The colour prefix and the [br] take no width: the first sets the colour of what follows and
    // the second starts a new line. Both lines are 21 wide before doubling, and centring starts
    // each at minus half of 42.
    EXPECT_EQ(text->TotalWidth(), 42);  // "Ok" and "Go": 12 + 9 each, doubled
    EXPECT_EQ(text->layout().lines[1].start, -21);
    EXPECT_EQ(text->layout().characters[0].color, (Engine::Color{1, 0, 0, 1}));

    auto* panel = ok->GetComponent<Engine::GuiPanel>();
    panel->BringIn();
    // Half of the 0.5 second animation, so the scale is halfway from 0 to 2.
    StepSeconds(0.25f);
    EXPECT_NEAR(ok->transform()->localScale().x, 1, 1e-4);
}

}  // namespace
