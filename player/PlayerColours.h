// PlayerColours: the three colours a player is drawn with, made from three hues.
#pragma once

#include "engine/math/Math.h"

namespace Engine {
class TypeInfo;
}

struct PlayerColours {
    Engine::Color primaryColour = Engine::ColorWhite;
    Engine::Color secondaryColour = Engine::ColorWhite;
    Engine::Color illuminationColour = Engine::ColorWhite;

    // Hues run 0 to 255 and are clamped into that range; each is combined with the level metadata's saturation
    // and brightness for that colour (0 to 255, clamped too), all divided by 255, alpha 1. Without the metadata the
    // saturation and brightness are full.
    static PlayerColours CreateFromHues(int primaryHue, int secondaryHue, int illuminationHue);

    // Hue, saturation and value in 0 to 1 to a colour; a hue of 1 is red again. Alpha is always 1: every colour of
    // a suit is opaque, so no caller passes one.
    static Engine::Color HsvToColour(float hue, float saturation, float value);

    friend bool operator==(const PlayerColours&, const PlayerColours&) = default;

    static const Engine::TypeInfo& Type();
};
