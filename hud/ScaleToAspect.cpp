// Stretching to the screen's aspect ratio.
#include "hud/ScaleToAspect.h"

#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "services/SafeAreaAdjuster.h"

// Start works out one factor from the screen's shape and applies it to two lists of transforms,
// skipping empty entries. It runs once, so a later change of screen size does not rescale them.
const Engine::TypeInfo& ScaleToAspect::Type() {
    static const auto info = Engine::TypeInfo::Define<ScaleToAspect, Engine::Behaviour>("ScaleToAspect")
                                 .Field("transforms", &ScaleToAspect::transforms)
                                 .Field("XYtransforms", &ScaleToAspect::XYtransforms);
    return info;
}

// A 2400 by 1080 screen gives 2.222 / 1.778 = 1.25, and a 4:3 one gives 0.75. The
// SafeAreaAdjuster's size, when there is one, replaces the screen's, and a height of zero or less
// yields a neutral 1.
float ScaleToAspect::AspectFactor() {
    Engine::Vector2 size(static_cast<float>(Engine::Screen::width()), static_cast<float>(Engine::Screen::height()));
    if (const SafeAreaAdjuster* adjuster = SafeAreaAdjuster::Instance()) size = adjuster->ScreenSize();
    if (size.y <= 0) return 1;
    return (size.x / size.y) / (16.0f / 9.0f);
}

void ScaleToAspect::Start() {
    const float factor = AspectFactor();
    for (const auto& entry : transforms)
        if (Engine::Transform* t = entry.get()) {
            Engine::Vector3 scale = t->localScale();
            // The x scale is overwritten, so whatever was set before is lost.
            scale.x = factor;
            t->localScale(scale);
        }
    if (factor <= 1) return;
    for (const auto& entry : XYtransforms)
        if (Engine::Transform* t = entry.get()) {
            Engine::Vector3 scale = t->localScale();
            // Here the factor multiplies the existing scale: 2 becomes 2.5 at 1.25. Running this
            // twice would compound it.
            scale.x *= factor;
            scale.y *= factor;
            t->localScale(scale);
        }
}
