// The input folder's registration: its components and the enumerations other code names by text.
#include "input/InputTypes.h"

#include "engine/core/EnumInfo.h"
#include "engine/core/TypeInfo.h"
#include "input/EngineGamepadBackend.h"
#include "input/Gamepad.h"
#include "input/OVJoypadEvent.h"
#include "input/OVJoypadManager.h"
#include "input/OrvaneGamepadBackend.h"
#include "input/TouchScreenInput.h"

// Describes the folder's components and three of the gamepad enumerations to the engine's type
// registry, so that their values can be found by name. DescribeEnum builds the button table and
// returns it; its unnamed parameter only selects the overload and its value is never read.
// RegisterInputTypes registers the component types, then that same table, then the stick and
// pad-type tables it builds in place. The tables are written by hand, so a new enumerator has no
// name here until a line is added for it.
Engine::EnumInfo DescribeEnum(Gamepad::Button) {
    using B = Gamepad::Button;
    return Engine::EnumInfo::Define<B>("Gamepad::Button")
        .Value("NullButton", B::NullButton)
        .Value("Start", B::Start)
        .Value("Select", B::Select)
        .Value("Cross", B::Cross)
        .Value("Square", B::Square)
        .Value("Triangle", B::Triangle)
        .Value("Circle", B::Circle)
        .Value("LeftShoulder", B::LeftShoulder)
        .Value("RightShoulder", B::RightShoulder)
        .Value("LeftTrigger", B::LeftTrigger)
        .Value("RightTrigger", B::RightTrigger)
        .Value("DPadLeft", B::DPadLeft)
        .Value("DPadRight", B::DPadRight)
        .Value("DPadUp", B::DPadUp)
        .Value("DPadDown", B::DPadDown)
        .Value("LeftStick", B::LeftStick)
        .Value("RightStick", B::RightStick)
        .Value("BackButton", B::BackButton);
}

void RegisterInputTypes() {
    using Engine::EnumInfo;
    using Engine::TypeInfo;
    Engine::RegisterType<OVJoypadManager>();
    Engine::RegisterType<OrvaneGamepadBackend>();
    Engine::RegisterType<EngineGamepadBackend>();
    Engine::RegisterType<TouchScreenInput>();
    // Button{} has the value 0, which is Start, but it serves only to pick the overload. Going
    // through DescribeEnum keeps one button table for this registry and for other callers.
    TypeInfo::RegisterEnum(DescribeEnum(Gamepad::Button{}));
    using S = Gamepad::AnalogStick;
    // NullAnalog, whose value is -1, is listed too, so the "no stick" choice can also be named by
    // text.
    TypeInfo::RegisterEnum(EnumInfo::Define<S>("Gamepad::AnalogStick")
                               .Value("NullAnalog", S::NullAnalog)
                               .Value("LeftAnalog", S::LeftAnalog)
                               .Value("RightAnalog", S::RightAnalog));
    using G = Gamepad::GamepadType;
    // The strings repeat the enumerators' exact spelling, including the small i of iCade.
    TypeInfo::RegisterEnum(EnumInfo::Define<G>("Gamepad::GamepadType")
                               .Value("Unknown", G::Unknown)
                               .Value("PS3", G::PS3)
                               .Value("Xbox", G::Xbox)
                               .Value("OUYA", G::OUYA)
                               .Value("Moga", G::Moga)
                               .Value("XPeriaPlay", G::XPeriaPlay)
                               .Value("PSVita", G::PSVita)
                               .Value("GSGamepad", G::GSGamepad)
                               .Value("Apple", G::Apple)
                               .Value("NVIDIA", G::NVIDIA)
                               .Value("iCade", G::iCade)
                               .Value("Orvane", G::Orvane));
}
