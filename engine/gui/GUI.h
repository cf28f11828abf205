// GUI: the immediate-mode GUI as a recorder. Each frame's pass calls the registered drawers of live behaviours,
// which record areas, labels, boxes and buttons; a test or the runner clicks a button by its label, and that button
// answers true on the next pass.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Rect.h"

namespace Engine {

struct GuiElement {
    enum class Kind { Area, Label, Box, Button };
    Kind kind = Kind::Label;
    Rect rect;
    std::string text;
    std::string owner;  // the drawing behaviour's object name
};

class Texture;

// What an immediate-mode element shows: a text, an image, or both, with a tooltip.
struct GUIContent {
    std::string text;
    Ref<Texture> image;
    std::string tooltip;
};

// The look of an immediate-mode element, by its style's name; the recorder draws nothing, so a name is all it keeps.
struct GUIStyle {
    std::string name;
};

class GUI {
public:
    // Adds a drawer, called on every pass while the behaviour is enabled on an active object. The drawer goes with
    // the behaviour; RemoveDrawer takes it off sooner.
    static void AddDrawer(Behaviour* owner, std::function<void()> draw);
    static void RemoveDrawer(const Behaviour* owner);

    // Recording calls, for use inside a drawer.
    static bool Button(const Rect& rect, std::string_view text);
    static void Label(const Rect& rect, std::string_view text);
    static void Box(const Rect& rect, std::string_view text);
    static void BeginArea(const Rect& rect);
    static void EndArea();
    // Layout buttons and labels: placed one under the other inside the current area, of the given height.
    static bool LayoutButton(std::string_view text, float height = 20);
    static void LayoutLabel(std::string_view text, float height = 20);
    // A layout button of at least this size (the area's width when `minWidth` is 0).
    static bool LayoutButton(std::string_view text, float minWidth, float minHeight);
    // Layout elements between these two are placed side by side in one row, as high as its highest element.
    static void BeginHorizontal();
    static void EndHorizontal();

    // Clicks the button with exactly this label on the next pass.
    static void Click(std::string label);
    // The latest pass's button under the point, in pixels from the screen's top left (the last drawn lies on top),
    // or null. Each pass also clicks the button under the mouse's press or a finger's touch of that frame.
    static const GuiElement* ButtonAt(float x, float y);
    // What the latest pass recorded.
    static const std::vector<GuiElement>& elements();
    // The latest pass's button with this label, or null.
    static const GuiElement* FindButton(std::string_view label);
    static int passCount();

    // Runs one pass; the engine runs one per frame in its Render phase.
    static void RunPass();
};

// The GUI area's registration.
void RegisterGuiTypes();

}  // namespace Engine
