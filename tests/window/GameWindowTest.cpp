// The window's input: a pad through SDL's virtual joystick as an engine joystick and a gamepad device, keys and the
// desktop's keyboard pad, touches, focus as the application pause, and the screen following the window's size.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GUI.h"
#include "engine/input/GamepadDevices.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/platform/GameWindow.h"
#include "engine/testing/EngineTest.h"

namespace {

using Engine::GameWindow;
using Engine::GamepadDeviceAxis;
using Engine::GamepadDeviceButton;
using Engine::GamepadDevices;
using Engine::Input;
using Engine::KeyCode;

// Records every "OnApplicationPause" it hears.
class WindowPauseListener : public Engine::Behaviour {
public:
    void OnApplicationPause(bool paused) { heard.push_back(paused ? "paused" : "resumed"); }
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<WindowPauseListener, Engine::Behaviour>("WindowPauseListener")
                                     .Message("OnApplicationPause", &WindowPauseListener::OnApplicationPause);
        return info;
    }
    static inline std::vector<std::string> heard;
};

// A window of SDL's offscreen video driver, which needs no display.
struct OffscreenWindow {
    OffscreenWindow(int width, int height) {
        if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            window = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_RESIZABLE);
    }
    ~OffscreenWindow() {
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* window = nullptr;
};

class GameWindowTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Application::platform(Engine::RuntimePlatform::LinuxPlayer);
    }
    void TearDown() override {
        window.reset();
        EngineTest::TearDown();
    }
    void Open(Engine::GameWindowSettings settings = {}) {
        std::string error;
        window = GameWindow::Attach(nullptr, settings, error);
        ASSERT_TRUE(window) << error;
    }
    // The events given, as one pump, then a frame that applies them.
    void Pump(const std::vector<SDL_Event>& events = {}) {
        for (const SDL_Event& e : events) window->Handle(e);
        window->FinishPump();
        Step();
    }
    static SDL_Event Key(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        return e;
    }
    static SDL_Event Button(Uint8 button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        return e;
    }
    static SDL_Event Window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }
    static SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    std::unique_ptr<GameWindow> window;
};

// A pad plugged in reaches the game twice, as the platform offers it: as engine joystick 1 with its name, buttons
// and raw axes in the layout of the game's map for the name, and as a gamepad device with the attach notice. Pulled
// out, it lets go of everything and its name leaves the list; plugged back, it is the same device again.
TEST_F(GameWindowTest, AVirtualPadIsJoystickOneAndAGamepadDeviceAndComesBackAsItself) {
    Open();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(index)) << "SDL gives its virtual pads a controller mapping";
    const std::string name = SDL_GameControllerNameForIndex(index);
    std::vector<Engine::GamepadDeviceId> notices;
    GamepadDevices::deviceAttached().AddListener([&notices](Engine::GamepadDeviceId id) { notices.push_back(id); });
    Engine::SceneObject::Create("Pads")->AddComponent<Engine::GamepadDeviceManager>();
    window->PumpEvents();
    Step();
    ASSERT_EQ(Input::GetJoystickNames(), std::vector<std::string>{name});
    ASSERT_EQ(GamepadDevices::devices().size(), 1u);
    const Engine::GamepadDeviceId id = GamepadDevices::devices().front();
    EXPECT_EQ(notices, std::vector<Engine::GamepadDeviceId>{id});
    EXPECT_EQ(GamepadDevices::Find(id)->name(), name);

    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 32767);       // pushed down, away from up
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, -32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    window->PumpEvents();
    Step();
    // The raw joystick in the Xbox pad's PC layout: A is button 0, Start 7, the left stick's y (down positive) is
    // axis 2, the right stick's x axis 4, both triggers share axis 3 (the right one below 0), the D-pad's y is 7.
    EXPECT_TRUE(Input::GetKeyDown(Engine::JoystickButtonKey(1, 0)));
    EXPECT_TRUE(Input::GetKey(Engine::JoystickButtonKey(0, 0))) << "button 0 of any joystick follows";
    EXPECT_TRUE(Input::GetKey(Engine::JoystickButtonKey(1, 7)));
    EXPECT_NEAR(Input::GetAxisRaw("Joy1 Axis 2"), 1.0f, 1e-3f);
    EXPECT_NEAR(Input::GetAxisRaw("Joy1 Axis 4"), -1.0f, 1e-3f);
    EXPECT_NEAR(Input::GetAxisRaw("Joy1 Axis 3"), -1.0f, 1e-3f);
    EXPECT_NEAR(Input::GetAxisRaw("Joy1 Axis 7"), -1.0f, 1e-3f);
    // The gamepad device's sticks read y up.
    const Engine::GamepadDevice* pad = GamepadDevices::Find(id);
    EXPECT_TRUE(pad->IsPressed(GamepadDeviceButton::Action1));
    EXPECT_TRUE(pad->IsPressed(GamepadDeviceButton::Command));
    EXPECT_TRUE(pad->IsPressed(GamepadDeviceButton::DPadUp));
    EXPECT_NEAR(pad->leftStick().y, -1.0f, 1e-3f);
    EXPECT_NEAR(pad->rightStick().x, -1.0f, 1e-3f);
    EXPECT_TRUE(pad->rightTriggerPressed());
    EXPECT_FALSE(pad->leftTriggerPressed());

    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    window->PumpEvents();
    Step();
    EXPECT_TRUE(Input::GetJoystickNames().empty());
    EXPECT_TRUE(GamepadDevices::devices().empty());
    EXPECT_FALSE(GamepadDevices::Find(id)->attached());
    EXPECT_TRUE(Input::GetKeyUp(Engine::JoystickButtonKey(1, 0))) << "what the pad held is let go";
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Joy1 Axis 2"), 0.0f);

    const int again = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(again, 0) << SDL_GetError();
    window->PumpEvents();
    Step();
    EXPECT_EQ(Input::GetJoystickNames(), std::vector<std::string>{name});
    ASSERT_EQ(GamepadDevices::devices().size(), 1u);
    EXPECT_EQ(GamepadDevices::devices().front(), id) << "the same pad plugged back keeps its device";
    EXPECT_TRUE(GamepadDevices::Find(id)->attached());
    SDL_JoystickDetachVirtual(again);
}

// The engine's keys for SDL's, and keys the engine has no code for.
TEST_F(GameWindowTest, KeysAreTheEnginesCodes) {
    const struct {
        SDL_Keycode sdl;
        KeyCode engine;
    } cases[] = {
        {SDLK_a, static_cast<KeyCode>('a')}, {SDLK_z, KeyCode::Z},           {SDLK_0, KeyCode::Alpha0},
        {SDLK_9, static_cast<KeyCode>('9')}, {SDLK_RETURN, KeyCode::Return}, {SDLK_KP_ENTER, KeyCode::Return},
        {SDLK_ESCAPE, KeyCode::Escape},      {SDLK_UP, KeyCode::UpArrow},    {SDLK_LEFT, KeyCode::LeftArrow},
        {SDLK_LSHIFT, KeyCode::LeftShift},   {SDLK_RALT, KeyCode::RightAlt}, {SDLK_TAB, KeyCode::Tab},
        {SDLK_MENU, KeyCode::Menu},          {SDLK_F5, KeyCode::None},       {SDLK_KP_5, KeyCode::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sdl));
        EXPECT_EQ(GameWindow::KeyFromSdl(c.sdl), c.engine);
    }
}

// On the desktop the keyboard and mouse are a pad of their own, plugged in by the first key it maps (a pad a run
// attaches for itself keeps the first slot until then): W A S D push the move stick, the mouse's left button the
// right trigger; the mouse's travel is "Mouse X" and "Mouse Y" for the game's look, not the look stick. A key held repeats on the
// desktop, but stays one press for the game; a quick click is seen pressed for one frame before it is let go.
TEST_F(GameWindowTest, TheKeyboardAndMousePlayAsAPadAndAQuickClickIsHeldForAFrame) {
    Engine::GameWindowSettings settings;
    settings.keyboardPad = true;
    Open(settings);
    Pump({Key(SDLK_RETURN, true), Key(SDLK_RETURN, false)});
    EXPECT_TRUE(GamepadDevices::devices().empty()) << "Return is a key of the menus, not of the pad";

    SDL_Event repeat = Key(SDLK_w, true);
    repeat.key.repeat = 1;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 4;
    motion.motion.yrel = 1;
    SDL_Event more = motion;
    Pump({Key(SDLK_w, true), Key(SDLK_d, true), motion, more});
    ASSERT_EQ(GamepadDevices::devices().size(), 1u);
    const Engine::GamepadDevice* pad = GamepadDevices::Find(GamepadDevices::devices().front());
    EXPECT_EQ(pad->name(), "Keyboard and mouse");
    EXPECT_TRUE(Input::GetKeyDown(static_cast<KeyCode>('w')));
    EXPECT_FLOAT_EQ(pad->leftStick().x, 1.0f);
    EXPECT_FLOAT_EQ(pad->leftStick().y, 1.0f);
    // The travel of the frame, with y up as the screen's coordinates run; the look stick stays still.
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 8.0f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse Y"), -2.0f) << "the mouse moved down";
    EXPECT_FLOAT_EQ(pad->rightStick().x, 0.0f);
    EXPECT_FLOAT_EQ(pad->rightStick().y, 0.0f);

    Pump({repeat});
    EXPECT_TRUE(Input::GetKey(static_cast<KeyCode>('w')));
    EXPECT_FALSE(Input::GetKeyDown(static_cast<KeyCode>('w'))) << "the desktop's repeat is no new press";
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 0.0f) << "a still mouse travels nothing";

    Pump({Key(SDLK_w, false)});
    EXPECT_TRUE(Input::GetKeyUp(static_cast<KeyCode>('w')));
    EXPECT_FLOAT_EQ(pad->leftStick().y, 0.0f);
    EXPECT_FLOAT_EQ(pad->leftStick().x, 1.0f) << "D is still held";

    Pump({Button(SDL_BUTTON_LEFT, true), Button(SDL_BUTTON_LEFT, false)});
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(pad->rightTriggerPressed()) << "the click's press is seen for a frame";
    Pump();
    EXPECT_FALSE(pad->rightTriggerPressed());

    Pump({Key(SDLK_SPACE, true), Key(SDLK_e, true)});
    EXPECT_TRUE(pad->IsPressed(GamepadDeviceButton::Action1));
    EXPECT_TRUE(pad->IsPressed(GamepadDeviceButton::DPadRight));
}

// A button of the immediate-mode GUI, counting its clicks.
class AdvertButton : public Engine::Behaviour {
public:
    int clicks = 0;

protected:
    void Awake() override {
        Engine::GUI::AddDrawer(this, [this] {
            if (Engine::GUI::Button(Engine::Rect{10, 10, 300, 200}, "Advert")) ++clicks;
        });
    }
};

// A click on an immediate-mode button (the desktop kit's advert) is the button's: it is clicked and the keyboard
// pad's trigger stays still, so dismissing the advert fires no shot; a click beside it fires as before.
TEST_F(GameWindowTest, AClickOnAGuiButtonClicksItAndPullsNoTrigger) {
    Engine::GameWindowSettings settings;
    settings.keyboardPad = true;
    Open(settings);
    auto* advert = Engine::SceneObject::Create("Advert")->AddComponent<AdvertButton>();
    Pump({Key(SDLK_w, true), Key(SDLK_w, false)});  // the keyboard pad is plugged in
    ASSERT_EQ(GamepadDevices::devices().size(), 1u);
    const Engine::GamepadDevice* pad = GamepadDevices::Find(GamepadDevices::devices().front());
    const auto click = [this](int x, int y) {
        SDL_Event down = Button(SDL_BUTTON_LEFT, true), up = Button(SDL_BUTTON_LEFT, false);
        down.button.x = up.button.x = x;
        down.button.y = up.button.y = y;
        Pump({down});
        Pump({up});
    };
    click(100, 100);
    EXPECT_EQ(advert->clicks, 1);
    EXPECT_FALSE(pad->rightTriggerPressed());
    Pump();
    EXPECT_FALSE(pad->rightTriggerPressed()) << "not held over either";

    click(500, 100);
    EXPECT_EQ(advert->clicks, 1);
    Pump({Button(SDL_BUTTON_LEFT, true)});
    EXPECT_TRUE(pad->rightTriggerPressed()) << "beside the button the click fires";
}

// Fingers on the screen are the engine's touches, in pixels from the bottom left, numbered from 0 by the lowest
// number free; with the mouse as a finger, a mouse press is no mouse button.
TEST_F(GameWindowTest, FingersAreTouchesInScreenPixelsFromTheBottomLeft) {
    Open();
    Engine::Screen::SetResolution(800, 400);
    Pump({Finger(SDL_FINGERDOWN, 77, 0.25f, 0.25f), Finger(SDL_FINGERDOWN, 12, 0.5f, 1.0f)});
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 200.0f);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, 300.0f);
    EXPECT_EQ(Input::GetTouch(0).phase, Engine::TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_FLOAT_EQ(Input::GetTouch(1).position.y, 0.0f);

    Pump({Finger(SDL_FINGERUP, 77, 0.25f, 0.25f), Finger(SDL_FINGERMOTION, 4, 0.1f, 0.1f)});
    EXPECT_EQ(Input::GetTouch(0).phase, Engine::TouchPhase::Ended);
    EXPECT_EQ(Input::touchCount(), 2) << "a finger that never touched down does not move";
    Pump({Finger(SDL_FINGERDOWN, 5, 0.0f, 0.0f)});
    bool zeroAgain = false;
    for (int i = 0; i < Input::touchCount(); ++i)
        zeroAgain = zeroAgain || (Input::GetTouch(i).fingerId == 0 && Input::GetTouch(i).phase == Engine::TouchPhase::Began);
    EXPECT_TRUE(zeroAgain) << "the finger number let go is given to the next finger";
}

// The window losing focus or being minimised sends the game to the back once; it comes to the front when it is
// both restored and focused again. The game hears both as "OnApplicationPause" with the next frame.
TEST_F(GameWindowTest, FocusAndMinimisingAreTheApplicationPause) {
    Engine::RegisterType<WindowPauseListener>();
    WindowPauseListener::heard.clear();
    Engine::SceneObject::Create("Listener")->AddComponent<WindowPauseListener>();
    Open();
    Pump({Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_MINIMIZED)});
    EXPECT_TRUE(Engine::PlayerActivity::inBackground());
    EXPECT_EQ(Engine::PlayerActivity::backgroundRequests(), 1);
    Pump({Window(SDL_WINDOWEVENT_RESTORED)});
    EXPECT_TRUE(Engine::PlayerActivity::inBackground()) << "restored, but another window has the focus";
    Pump({Window(SDL_WINDOWEVENT_FOCUS_GAINED)});
    EXPECT_FALSE(Engine::PlayerActivity::inBackground());
    Step();
    EXPECT_EQ(WindowPauseListener::heard, (std::vector<std::string>{"paused", "resumed"}));
}

// The screen is the window's drawable size, and follows it when the window is resized; the close button is a
// stop asked for.
TEST_F(GameWindowTest, TheScreenFollowsTheWindowsSize) {
    const OffscreenWindow sdl(640, 360);
    ASSERT_TRUE(sdl.window) << SDL_GetError();
    std::string error;
    window = GameWindow::Attach(sdl.window, {}, error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(Engine::Screen::width(), 640);
    EXPECT_EQ(Engine::Screen::height(), 360);
    SDL_SetWindowSize(sdl.window, 800, 450);
    window->PumpEvents();
    EXPECT_EQ(Engine::Screen::width(), 800);
    EXPECT_EQ(Engine::Screen::height(), 450);
    EXPECT_EQ(Engine::Screen::safeArea().width, 800.0f);
    EXPECT_FALSE(window->closeRequested());
    window->Handle(Window(SDL_WINDOWEVENT_CLOSE));
    EXPECT_TRUE(window->closeRequested());
    window.reset();
}

// With --touch the mouse is one finger: pressed, it touches down where the pointer is (in screen pixels from the
// bottom left), moves with it while held and lifts with the button; the game sees no mouse button.
TEST_F(GameWindowTest, WithTouchTheMouseIsOneFinger) {
    const OffscreenWindow sdl(640, 360);
    ASSERT_TRUE(sdl.window) << SDL_GetError();
    std::string error;
    Engine::GameWindowSettings settings;
    settings.touchFromMouse = true;
    settings.keyboardPad = true;
    window = GameWindow::Attach(sdl.window, settings, error);
    ASSERT_TRUE(window) << error;
    EXPECT_TRUE(Input::touchSupported());
    SDL_Event down = Button(SDL_BUTTON_LEFT, true);
    down.button.x = 160;
    down.button.y = 90;
    Pump({down});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, Engine::TouchPhase::Began);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 160.0f);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, 270.0f);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(GamepadDevices::devices().empty()) << "the mouse is the finger, not the keyboard pad's trigger";
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 320;
    motion.motion.y = 180;
    Pump({motion});
    EXPECT_EQ(Input::GetTouch(0).phase, Engine::TouchPhase::Moved);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 320.0f);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, 180.0f);
    SDL_Event up = Button(SDL_BUTTON_LEFT, false);
    up.button.x = 320;
    up.button.y = 180;
    Pump({up, motion});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, Engine::TouchPhase::Ended) << "a lifted finger does not move";
    Pump();
    EXPECT_EQ(Input::touchCount(), 0);
    window.reset();
}

}  // namespace
