// Player colours from hues, through the level metadata's saturations and brightnesses.
#include "player/PlayerColours.h"

#include <algorithm>
#include <cmath>

#include "engine/core/TypeInfo.h"
#include "game/LevelMetadata.h"

namespace {

// Builds a player's three colours from byte hues. CreateFromHues takes saturation and brightness
// from the level metadata, or full values without it, scales each byte to 0 to 1 here and passes
// the three to HsvToColour.
float ByteToUnit(int value) { return static_cast<float>(std::clamp(value, 0, 255)) / 255.0f; }

}  // namespace

const Engine::TypeInfo& PlayerColours::Type() {
    static const auto info = Engine::TypeInfo::Define<PlayerColours>("PlayerColours")
                                 .Field("primaryColour", &PlayerColours::primaryColour)
                                 .Field("secondaryColour", &PlayerColours::secondaryColour)
                                 .Field("illuminationColour", &PlayerColours::illuminationColour);
    return info;
}

// Splits the hue circle into six sectors. In each, one channel holds the full value, one the
// lowest (p), and the third moves between them, falling as q or rising as t.
Engine::Color PlayerColours::HsvToColour(float hue, float saturation, float value) {
    hue = Engine::Clamp01(hue);
    saturation = Engine::Clamp01(saturation);
    value = Engine::Clamp01(value);
    const float sector = hue * 6.0f;
    // A hue of 1 gives sector 6, which the remainder folds back to 0; its fraction is 0 too, so
    // the result equals that of hue 0.
    const int index = static_cast<int>(std::floor(sector)) % 6;
    const float fraction = sector - std::floor(sector);
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - saturation * fraction);
    const float t = value * (1.0f - saturation * (1.0f - fraction));
    // Hue 0.5 at full saturation and value is sector 3 with fraction 0: p is 0, q is 1, and the
    // colour is (0, 1, 1), cyan.
    switch (index) {
        case 0: return {value, t, p, 1.0f};
        case 1: return {q, value, p, 1.0f};
        case 2: return {p, value, t, 1.0f};
        case 3: return {p, q, value, 1.0f};
        case 4: return {t, p, value, 1.0f};
        default: return {value, p, q, 1.0f};
    }
}

// A hue of 85 becomes 85/255, a third of the circle, which at full saturation and brightness is
// green. Hues 0 and 255 both give red.
PlayerColours PlayerColours::CreateFromHues(int primaryHue, int secondaryHue, int illuminationHue) {
    int primarySaturation = 255, primaryBrightness = 255;
    int secondarySaturation = 255, secondaryBrightness = 255;
    int illuminationSaturation = 255, illuminationBrightness = 255;
    if (const LevelMetadata* metadata = LevelMetadata::instance()) {
        primarySaturation = metadata->defaultCustomizationPrimarySaturation;
        primaryBrightness = metadata->defaultCustomizationPrimaryBrightness;
        secondarySaturation = metadata->defaultCustomizationSecondarySaturation;
        secondaryBrightness = metadata->defaultCustomizationSecondaryBrightness;
        illuminationSaturation = metadata->defaultCustomizationIlluminationSaturation;
        illuminationBrightness = metadata->defaultCustomizationIlluminationBrightness;
    }
    PlayerColours colours;
    colours.primaryColour =
        HsvToColour(ByteToUnit(primaryHue), ByteToUnit(primarySaturation), ByteToUnit(primaryBrightness));
    colours.secondaryColour =
        HsvToColour(ByteToUnit(secondaryHue), ByteToUnit(secondarySaturation), ByteToUnit(secondaryBrightness));
    colours.illuminationColour = HsvToColour(ByteToUnit(illuminationHue), ByteToUnit(illuminationSaturation),
                                             ByteToUnit(illuminationBrightness));
    return colours;
}
