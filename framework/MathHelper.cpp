// The unclamped linear interpolation.
#include "framework/MathHelper.h"

float MathHelper::Lerp(float from, float to, float step) {
    return (to - from) * step + from;
}
