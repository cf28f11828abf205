// The stick dead zone.
#include "input/GamepadUtils.h"

#include <cmath>

float GamepadUtils::ApplyDeadZone(float axisInput, float analogDeadzone) {
    float magnitude = std::fabs(axisInput);
    if (magnitude < analogDeadzone) return 0.0f;
    if (analogDeadzone >= 1.0f) return 0.0f;  // nothing lies outside a dead zone of the whole range
    float sign = axisInput < 0 ? -1.0f : 1.0f;
    return sign * (magnitude - analogDeadzone) / (1.0f - analogDeadzone);
}
