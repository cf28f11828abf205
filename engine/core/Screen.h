// Screen: the device's display as the game reads it; every value is settable, for tests and the runner.
#pragma once

#include "engine/math/Rect.h"

namespace Engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

class Screen {
public:
    static int width();
    static int height();
    static void SetResolution(int width, int height);
    // Dots per inch; 0 when unknown.
    static float dpi();
    static void dpi(float value);
    static ScreenOrientation orientation();
    static void orientation(ScreenOrientation value);
    // The part of the screen free of notches and rounded corners, in pixels.
    static Rect safeArea();
    static void safeArea(const Rect& value);
    // Seconds of no input before the device dims; NeverSleep keeps it awake.
    static constexpr int NeverSleep = -1;
    static int sleepTimeout() { return state().sleepTimeout; }
    static void sleepTimeout(int value) { state().sleepTimeout = value; }

private:
    friend class EngineLoop;
    struct State {
        int width = 1920;
        int height = 1080;
        float dpi = 320;
        ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
        Rect safeArea{0, 0, 1920, 1080};
        bool safeAreaSet = false;
        int sleepTimeout = -2;  // the device's own setting
    };
    static State& state();
};

}  // namespace Engine
