// SafeAreaAdjuster: the scene singleton that knows the screen's safe area (the part free of notches and rounded
// corners) and turns it into viewport rectangles, positions and bounds in its orthographic camera's units, for the
// HUD's anchors and the full-screen pieces of the start-up scene.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/math/Rect.h"

namespace Engine {
class Camera;
class TypeInfo;
}  // namespace Engine

class SafeAreaAdjuster : public Engine::Behaviour {
public:
    bool dontDestroyOnLoad = false;
    // The safe area's corners in the camera's orthographic units, relative to the camera's centre; computed when
    // the adjuster wakes.
    Engine::Vector3 mLowerLeft{0, 0, 0};
    Engine::Vector3 mUpperRight{0, 0, 0};
    Engine::Ref<Engine::Camera> mCamera;  // its pixel size stands for the screen

    // The registered adjuster, or null.
    static SafeAreaAdjuster* Instance();

    // The safe area in pixels, as the platform reports it now.
    static Engine::Rect SafeArea();
    // The safe area's width and height in pixels, truncated.
    static int Screen_width();
    static int Screen_height();
    // The safe area as fractions of the registered adjuster's camera (of the screen without one); the whole
    // viewport when that size is empty.
    static Engine::Rect GetAdjustedViewportRect();
    static Engine::Vector2 PositionOnRect(const Engine::Vector2& normalizedPosition, const Engine::Rect& rect);
    // A screen position relative to the safe area's lower-left corner.
    static Engine::Vector2 AdjustInput(const Engine::Vector2& pos);

    // (pixel width, pixel height) of mCamera; the screen's size when it has none.
    Engine::Vector2 ScreenSize() const;
    // The largest rectangle centred on the screen that keeps clear of the insets on both sides.
    Engine::Rect SymetricSafeArea() const;
    // The rectangle from mLowerLeft to mUpperRight, and its size.
    Engine::Rect AdjustedRect() const;
    float Width() const;
    float Height() const;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void ComputeBounds();
};
