// The letterbox's insets around the safe area.
#include "services/SafeAreaLetterbox.h"

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GUITexture.h"
#include "engine/rendering/Camera.h"
#include "framework/DebugUtils.h"
#include "services/SafeAreaAdjuster.h"

namespace {

// Fits four textures into the margins between the safe area and the screen's edges. Awake
// registers the first letterbox in a shared reference and destroys later ones, Start places the
// textures, and OnDestroy releases the registration. Start takes the screen size from the
// registered SafeAreaAdjuster, so that adjuster has to be awake by then for its camera's size to
// count; without one the engine's screen size is used.
Engine::Ref<SafeAreaLetterbox>& Registered() {
    static Engine::Ref<SafeAreaLetterbox> instance;
    return instance;
}

// A texture that is not assigned is skipped, so a letterbox may go without some of its sides.
void Place(Engine::GUITexture* texture, const Engine::Rect& inset) {
    if (texture) texture->pixelInset(inset);
}

}  // namespace

SafeAreaLetterbox* SafeAreaLetterbox::Instance() {
    return Registered().get();
}

// Touches only the camera component and does nothing when the object has none. It does not
// reactivate the object that Start switches off.
void SafeAreaLetterbox::SetEnabled(bool _enabled) {
    if (Engine::Camera* camera = GetComponent<Engine::Camera>()) camera->enabled(_enabled);
}

void SafeAreaLetterbox::Awake() {
    if (Instance() && Instance() != this) {
        DebugUtils::LogError("Destroyed second instance of SafeAreaLetterbox");
        Engine::Object::Destroy(sceneObject());
        return;
    }
    Registered() = this;
}

void SafeAreaLetterbox::Start() {
    const SafeAreaAdjuster* adjuster = SafeAreaAdjuster::Instance();
    const Engine::Vector2 size = adjuster ? adjuster->ScreenSize()
                                          : Engine::Vector2{static_cast<float>(Engine::Screen::width()),
                                                            static_cast<float>(Engine::Screen::height())};
    const float w = size.x;
    const float h = size.y;
    const Engine::Rect s = SafeAreaAdjuster::SafeArea();
    // The side bars take the full height and the other two the full width, so they overlap in the
    // corners when both kinds have an extent. On a 1000 by 2000 screen with a safe area {0, 100,
    // 1000, 1800}, left and right get width 0, up gets {0, 1900, 1000, 100} and down {0, 0, 1000,
    // 100}.
    Place(left.get(), {0, 0, s.x, h});
    Place(right.get(), {s.x + s.width, 0, w - (s.x + s.width), h});
    Place(up.get(), {0, s.y + s.height, w, h - (s.y + s.height)});
    Place(down.get(), {0, 0, w, s.y});
    // Leaves the placed bars inactive; they need other code to activate the object.
    sceneObject()->SetActive(false);
}

void SafeAreaLetterbox::OnDestroy() {
    if (Instance() == this) Registered() = nullptr;
}

const Engine::TypeInfo& SafeAreaLetterbox::Type() {
    static const auto info = Engine::TypeInfo::Define<SafeAreaLetterbox, Engine::Behaviour>("SafeAreaLetterbox")
                                 .Field("up", &SafeAreaLetterbox::up)
                                 .Field("down", &SafeAreaLetterbox::down)
                                 .Field("left", &SafeAreaLetterbox::left)
                                 .Field("right", &SafeAreaLetterbox::right);
    return info;
}
