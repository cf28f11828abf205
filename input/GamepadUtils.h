// GamepadUtils: the stick dead zone.
#pragma once

class GamepadUtils {
public:
    static constexpr float defaultAnalogDeadzone = 0.2f;

    // 0 inside the dead zone, then rising continuously to +-1 at full deflection.
    static float ApplyDeadZone(float axisInput, float analogDeadzone);
};
