// The immediate-mode GUI recorder and its per-frame pass.
#include "engine/gui/GUI.h"

#include <algorithm>
#include <exception>

#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/gui/GuiToolkit.h"
#include "engine/input/Input.h"

namespace Engine {
namespace {

// Keeps the GUI as plain data in one shared state: drawers call the recording functions, which
// append elements to a list, and the finished list replaces the previous one at the end of the
// pass. Clicks travel the other way: they wait by label until a pass starts, and a button drawn in
// that pass with the same text takes one and answers true. Mouse and touch presses join them after
// a hit test against the previous pass's buttons. Layout calls take their places from the
// innermost open area, so areas and rows must be closed in the order they were opened.
struct Drawer {
    Ref<Behaviour> owner;
    std::function<void()> draw;
};

struct Area {
    Rect rect;
    float nextY = 0;
    bool horizontal = false;  // inside a row
    float nextX = 0;
    float rowHeight = 0;
};

struct GuiState {
    std::vector<Drawer> drawers;
    std::vector<GuiElement> recording;
    std::vector<GuiElement> latest;
    std::vector<std::string> pendingClicks;  // clicked before this pass, answered in it
    std::vector<std::string> clicks;          // being answered in the running pass
    std::vector<Area> areas;
    std::string owner;
    int passes = 0;
    bool hooked = false;
};

GuiState& State() {
    static GuiState state;
    return state;
}

void Record(GuiElement::Kind kind, const Rect& rect, std::string_view text) {
    GuiState& state = State();
    Rect placed = rect;
    if (!state.areas.empty()) {
        // Only the innermost area's origin is added, because BeginArea stores origins already
        // placed on the screen. An area at (10, 20) with one at (5, 5) inside it puts an element
        // at (1, 1) at (16, 26).
        placed.x += state.areas.back().rect.x;
        placed.y += state.areas.back().rect.y;
    }
    state.recording.push_back({kind, placed, std::string(text), state.owner});
}

// Takes the next free place in the current area and moves the area's cursor past it. The result is
// relative to the area, as Record adds the origin. Without an open area, one of zero size is
// opened at the screen's corner to hold the cursor.
Rect NextLayoutRect(float height, float width = 0) {
    GuiState& state = State();
    if (state.areas.empty()) state.areas.push_back({Rect{0, 0, 0, 0}, 0});
    Area& area = state.areas.back();
    if (area.horizontal) {
        // A row element without a width of its own takes what a label of its text would: the row's share is the
        // layout's business, and no caller reads it.
        const float w = width > 0 ? width : 0;
        Rect rect{area.nextX, area.nextY, w, height};
        area.nextX += w;
        area.rowHeight = std::max(area.rowHeight, height);
        return rect;
    }
    // Outside a row the element fills the area's width, or more if its own minimum is larger: a
    // minimum of 120 in an area 100 wide gives 120.
    Rect rect{0, area.nextY, width > 0 ? std::max(width, area.rect.width) : area.rect.width, height};
    area.nextY += height;
    return rect;
}

}  // namespace

void GUI::AddDrawer(Behaviour* owner, std::function<void()> draw) {
    GuiState& state = State();
    if (!owner || !draw) return;
    // The hook is added only once and only while the engine runs. A drawer added earlier is still
    // stored, but the hook then waits for a later AddDrawer.
    if (!state.hooked && EngineLoop::isRunning()) {
        state.hooked = true;
        EngineLoop::AddPhaseHook(FramePhase::Render, [] { RunPass(); });
    }
    state.drawers.push_back({owner, std::move(draw)});
}

// Takes off all drawers of this owner. A running pass walks its own copy of the list, so the
// change counts from the next pass.
void GUI::RemoveDrawer(const Behaviour* owner) {
    std::erase_if(State().drawers, [owner](const Drawer& d) { return d.owner.get() == owner; });
}

bool GUI::Button(const Rect& rect, std::string_view text) {
    Record(GuiElement::Kind::Button, rect, text);
    auto& clicks = State().clicks;
    auto found = std::find(clicks.begin(), clicks.end(), text);
    if (found == clicks.end()) return false;
    // Each click is used up by the first button that matches, so of two buttons with the same
    // label only the one drawn first answers it.
    clicks.erase(found);
    return true;
}

void GUI::Label(const Rect& rect, std::string_view text) { Record(GuiElement::Kind::Label, rect, text); }
void GUI::Box(const Rect& rect, std::string_view text) { Record(GuiElement::Kind::Box, rect, text); }

void GUI::BeginArea(const Rect& rect) {
    Record(GuiElement::Kind::Area, rect, {});
    // Read back from the recording because Record has already added the parent area's origin.
    Rect placed = State().recording.back().rect;
    State().areas.push_back({placed, 0});
}

void GUI::EndArea() {
    if (!State().areas.empty()) State().areas.pop_back();
}

bool GUI::LayoutButton(std::string_view text, float height) { return Button(NextLayoutRect(height), text); }
bool GUI::LayoutButton(std::string_view text, float minWidth, float minHeight) {
    return Button(NextLayoutRect(minHeight, minWidth), text);
}

void GUI::BeginHorizontal() {
    GuiState& state = State();
    if (state.areas.empty()) state.areas.push_back({Rect{0, 0, 0, 0}, 0});
    Area& area = state.areas.back();
    area.horizontal = true;
    area.nextX = 0;
    area.rowHeight = 0;
}

void GUI::EndHorizontal() {
    GuiState& state = State();
    if (state.areas.empty() || !state.areas.back().horizontal) return;
    Area& area = state.areas.back();
    area.horizontal = false;
    // The next element goes below the row's highest one: a row with heights 20 and 30 moves the
    // cursor down by 30.
    area.nextY += area.rowHeight;
}
void GUI::LayoutLabel(std::string_view text, float height) { Label(NextLayoutRect(height), text); }

void GUI::Click(std::string label) { State().pendingClicks.push_back(std::move(label)); }

// The result points into the latest recording and holds only until the next pass replaces it.
const GuiElement* GUI::ButtonAt(float x, float y) {
    const std::vector<GuiElement>& latest = State().latest;
    for (auto e = latest.rbegin(); e != latest.rend(); ++e)
        if (e->kind == GuiElement::Kind::Button && e->rect.Contains(x, y)) return &*e;
    return nullptr;
}

const std::vector<GuiElement>& GUI::elements() { return State().latest; }

const GuiElement* GUI::FindButton(std::string_view label) {
    for (const auto& e : State().latest)
        if (e.kind == GuiElement::Kind::Button && e.text == label) return &e;
    return nullptr;
}

int GUI::passCount() { return State().passes; }

void GUI::RunPass() {
    GuiState& state = State();
    state.recording.clear();
    state.areas.clear();
    // Taken over before any drawer runs, so a Click made by a drawer waits for the next pass
    // instead of joining this one.
    state.clicks = std::move(state.pendingClicks);
    state.pendingClicks.clear();
    // The frame's press of the mouse or of a finger clicks the button it lands on (screen points run from the
    // bottom left, the GUI's from the top left).
    const auto press = [&state](const Vector2& at) {
        // Flips y to the GUI's direction: on a screen 600 high, a press at y 100 tests y 500. The
        // button found is from the previous pass, as this one has recorded nothing yet.
        if (const GuiElement* button = ButtonAt(at.x, static_cast<float>(Screen::height()) - at.y))
            state.clicks.push_back(button->text);
    };
    if (Input::GetMouseButtonDown(0)) press(Input::mousePosition());
    for (int i = 0; i < Input::touchCount(); ++i)
        if (const Touch touch = Input::GetTouch(i); touch.phase == TouchPhase::Began) press(touch.position);
    std::erase_if(state.drawers, [](const Drawer& d) { return d.owner.get() == nullptr; });
    // A snapshot: a drawer's button may enable, disable or destroy drawers.
    const std::vector<Drawer> drawers = state.drawers;
    for (const Drawer& drawer : drawers) {
        Behaviour* owner = drawer.owner.get();
        // Checked again for each drawer, since one called earlier in this pass may have destroyed
        // or disabled this owner.
        if (!owner || owner->isDestroyed() || !owner->isActiveAndEnabled()) continue;
        state.owner = owner->sceneObject()->name();
        // An area left open by the previous drawer must not shift this one's elements.
        state.areas.clear();
        // A drawer that throws a standard exception loses only the rest of its own elements; those
        // already recorded stay, and the other drawers still run.
        try {
            drawer.draw();
        } catch (const std::exception& failure) {
            Debug::LogError(std::string("GUI pass of ") + state.owner + " failed: " + failure.what());
        }
    }
    state.owner.clear();
    state.clicks.clear();  // a click on a button nobody drew is dropped
    state.latest = std::move(state.recording);
    state.recording.clear();
    ++state.passes;
}

void RegisterGuiTypes() {
    // The static makes repeated calls add the reset only once. The reset also clears the hooked
    // flag, so the next AddDrawer in a running engine adds the hook again.
    static const bool resetAdded = (EngineLoop::AddReset([] { State() = GuiState{}; }), true);
    (void)resetAdded;
    RegisterGuiToolkitTypes();
}

}  // namespace Engine
