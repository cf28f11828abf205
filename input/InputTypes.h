// Registers the input folder's component and enumeration types.
#pragma once

#include "input/Gamepad.h"

namespace Engine {
class EnumInfo;
}

// The pad buttons by name, for the tables of the types that store them.
Engine::EnumInfo DescribeEnum(Gamepad::Button);

void RegisterInputTypes();
