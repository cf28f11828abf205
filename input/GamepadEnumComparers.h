// AxisEnumComparer and ButtonEnumComparer: hash and equality of the gamepad enumerations by their integer values.
#pragma once

#include <cstddef>

#include "input/Gamepad.h"

template <class E>
struct GamepadEnumComparer {
    bool operator()(E a, E b) const { return static_cast<int>(a) == static_cast<int>(b); }
    std::size_t operator()(E key) const { return static_cast<std::size_t>(static_cast<int>(key)); }
};

struct AxisEnumComparer : GamepadEnumComparer<Gamepad::AnalogAxis> {
    static const AxisEnumComparer instance;
};
inline const AxisEnumComparer AxisEnumComparer::instance{};

struct ButtonEnumComparer : GamepadEnumComparer<Gamepad::Button> {
    static const ButtonEnumComparer instance;
};
inline const ButtonEnumComparer ButtonEnumComparer::instance{};
