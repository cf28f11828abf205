// MathHelper: a plain, unclamped linear interpolation and two angle constants in radians.
#pragma once

class MathHelper {
public:
    static constexpr float Pi = 3.1415927f;
    static constexpr float HalfPi = 1.5707964f;

    // Not clamped: a step outside 0..1 extrapolates.
    static float Lerp(float from, float to, float step);
};
