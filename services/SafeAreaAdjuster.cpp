// The safe area's rectangles and the adjuster's registration.
#include "services/SafeAreaAdjuster.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Camera.h"
#include "framework/DebugUtils.h"

namespace {

// Maps the platform's safe area into viewport fractions, pixel positions and the camera's
// orthographic units. The first adjuster to wake registers itself in one shared reference, which
// Instance reads and GetAdjustedViewportRect uses for its screen size. The static functions ask
// for the safe area on each call, while the corners behind AdjustedRect, Width and Height are
// computed once in Awake and do not follow later changes of screen or camera. OnDestroy clears the
// reference so that another adjuster can take over.
Engine::Ref<SafeAreaAdjuster>& Registered() {
    static Engine::Ref<SafeAreaAdjuster> instance;
    return instance;
}

Engine::Vector2 EngineScreenSize() {
    return {static_cast<float>(Engine::Screen::width()), static_cast<float>(Engine::Screen::height())};
}

}  // namespace

SafeAreaAdjuster* SafeAreaAdjuster::Instance() {
    return Registered().get();
}

Engine::Rect SafeAreaAdjuster::SafeArea() {
    return Engine::Screen::safeArea();
}

int SafeAreaAdjuster::Screen_width() {
    return static_cast<int>(SafeArea().width);
}
int SafeAreaAdjuster::Screen_height() {
    return static_cast<int>(SafeArea().height);
}

// For a 1000 by 2000 size and a safe area at (0, 100) of 1000 by 1800, the result is {0, 0.05, 1,
// 0.9}.
Engine::Rect SafeAreaAdjuster::GetAdjustedViewportRect() {
    const SafeAreaAdjuster* adjuster = Instance();
    const Engine::Vector2 size = adjuster ? adjuster->ScreenSize() : EngineScreenSize();
    // Keeps the divisions below from dividing by zero.
    if (size.x <= 0 || size.y <= 0) return Engine::Rect{0, 0, 1, 1};
    const Engine::Rect s = SafeArea();
    return Engine::Rect{s.xMin() / size.x, s.yMin() / size.y, s.width / size.x, s.height / size.y};
}

// Does not clamp: fractions outside 0 to 1 give points outside the rectangle. On {10, 20, 100,
// 200}, (0.5, 0.25) gives (60, 70).
Engine::Vector2 SafeAreaAdjuster::PositionOnRect(const Engine::Vector2& n, const Engine::Rect& rect) {
    return {rect.xMin() + n.x * rect.width, rect.yMin() + n.y * rect.height};
}

// Only shifts the origin, with no scaling or clamping. With the safe area's corner at (100, 50),
// the position (80, 90) becomes (-20, 40), so callers must expect negative values for input
// outside the area.
Engine::Vector2 SafeAreaAdjuster::AdjustInput(const Engine::Vector2& pos) {
    const Engine::Rect s = SafeArea();
    return {pos.x - s.x, pos.y - s.y};
}

Engine::Vector2 SafeAreaAdjuster::ScreenSize() const {
    const Engine::Camera* camera = mCamera.get();
    if (!camera) return EngineScreenSize();
    return {static_cast<float>(camera->pixelWidth()), static_cast<float>(camera->pixelHeight())};
}

// Takes the larger inset of each axis and applies it to both sides. On a 1000 pixel wide screen
// with 40 pixels lost on the left and none on the right, mx is 40 and the width 920.
Engine::Rect SafeAreaAdjuster::SymetricSafeArea() const {
    const Engine::Vector2 size = ScreenSize();
    const Engine::Rect s = SafeArea();
    const float mx = std::max(s.xMin(), size.x - s.xMax());
    const float my = std::max(s.yMin(), size.y - s.yMax());
    return Engine::Rect{mx, my, size.x - 2 * mx, size.y - 2 * my};
}

Engine::Rect SafeAreaAdjuster::AdjustedRect() const {
    return Engine::Rect{mLowerLeft.x, mLowerLeft.y, mUpperRight.x - mLowerLeft.x, mUpperRight.y - mLowerLeft.y};
}

float SafeAreaAdjuster::Width() const {
    return AdjustedRect().width;
}
float SafeAreaAdjuster::Height() const {
    return AdjustedRect().height;
}

void SafeAreaAdjuster::Awake() {
    // A later adjuster destroys its whole scene object and returns before registering or computing
    // bounds, so the first one stays in charge.
    if (Instance() && Instance() != this) {
        Engine::Object::Destroy(sceneObject());
        return;
    }
    Registered() = this;
    ComputeBounds();
    if (dontDestroyOnLoad && Engine::Application::isPlaying()) Engine::Object::DontDestroyOnLoad(sceneObject());
}

void SafeAreaAdjuster::OnDestroy() {
    // The check matters for a rejected duplicate: its destruction must not unregister the adjuster
    // that is in use.
    if (Instance() == this) Registered() = nullptr;
}

// Starts from the camera's half extents and moves each edge inwards by its pixel inset, scaled to
// units. With orthographicSize 5, aspect 2, a 2000 by 1000 viewport and a safe area {100, 0, 1800,
// 1000}, w is 10 and the corners become (-9, -5) and (9, 5).
void SafeAreaAdjuster::ComputeBounds() {
    const Engine::Camera* camera = mCamera.get();
    if (!camera) {
        DebugUtils::LogError("SafeAreaAdjuster on ", sceneObject()->name(), " has no camera; its bounds stay empty");
        return;
    }
    // The orthographic size is half the view's height, hence the factor 2 wherever a full extent
    // is needed below.
    const float h = camera->orthographicSize;
    const float w = h * camera->aspect();
    const float p = static_cast<float>(camera->pixelWidth());
    const float q = static_cast<float>(camera->pixelHeight());
    if (p <= 0 || q <= 0) return;  // an empty viewport has no safe area to map
    const Engine::Rect s = SafeArea();
    mLowerLeft = {-w + 2 * w * s.x / p, -h + 2 * h * s.y / q, 0};
    mUpperRight = {w - 2 * w * (p - s.x - s.width) / p, h - 2 * h * (q - s.y - s.height) / q, 0};
}

const Engine::TypeInfo& SafeAreaAdjuster::Type() {
    static const auto info = Engine::TypeInfo::Define<SafeAreaAdjuster, Engine::Behaviour>("SafeAreaAdjuster")
                                 .Field("dontDestroyOnLoad", &SafeAreaAdjuster::dontDestroyOnLoad)
                                 .Field("mLowerLeft", &SafeAreaAdjuster::mLowerLeft)
                                 .Field("mUpperRight", &SafeAreaAdjuster::mUpperRight)
                                 .Field("mCamera", &SafeAreaAdjuster::mCamera);
    return info;
}
