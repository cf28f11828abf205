// Refreshing a joypad snapshot from its device.
#include "input/OVJoypadState.h"

using Engine::GamepadDeviceButton;

// Looks the device up anew on each call and counts the pad as live only when it is found,
// attached, known and supported. A live pad's readings go into the states through Set; otherwise
// the same states are set to 0 or false, so a lost pad leaves no stale reading. The index and the
// device id are left alone, so a later call can find the same device again.
void OVJoypadState::Refresh() {
    const Engine::GamepadDevice* pad = Engine::GamepadDevices::Find(device);
    bool live = pad && pad->attached() && pad->known() && pad->supported();
    connected.Set(live);
    if (live) {
        leftThumbStickX.Set(pad->leftStick().x);
        // The y axes change sign to keep the header's convention: a stick reading of 0.5 is stored
        // as -0.5.
        leftThumbStickY.Set(-pad->leftStick().y);
        rightThumbStickX.Set(pad->rightStick().x);
        rightThumbStickY.Set(-pad->rightStick().y);
        dPadX.Set(pad->dPad().x);
        dPadY.Set(-pad->dPad().y);
        buttonA.Set(pad->IsPressed(GamepadDeviceButton::Action1));
        buttonB.Set(pad->IsPressed(GamepadDeviceButton::Action2));
        buttonX.Set(pad->IsPressed(GamepadDeviceButton::Action3));
        buttonY.Set(pad->IsPressed(GamepadDeviceButton::Action4));
        leftTrigger.Set(pad->leftTriggerPressed());
        rightTrigger.Set(pad->rightTriggerPressed());
        leftShoulder.Set(pad->IsPressed(GamepadDeviceButton::LeftBumper));
        rightShoulder.Set(pad->IsPressed(GamepadDeviceButton::RightBumper));
        dPadWest.Set(pad->IsPressed(GamepadDeviceButton::DPadLeft));
        dPadEast.Set(pad->IsPressed(GamepadDeviceButton::DPadRight));
        dPadNorth.Set(pad->IsPressed(GamepadDeviceButton::DPadUp));
        dPadSouth.Set(pad->IsPressed(GamepadDeviceButton::DPadDown));
        command.Set(pad->IsPressed(GamepadDeviceButton::Command));
        return;
    }
    // These two lists have to name each axis and button set above: one left out would keep its
    // last reading after the pad is gone.
    for (OVGamepadFloatState* axis :
         {&leftThumbStickX, &leftThumbStickY, &rightThumbStickX, &rightThumbStickY, &dPadX, &dPadY})
        axis->Set(0);
    for (OVGamepadBoolState* button : {&buttonA, &buttonB, &buttonX, &buttonY, &leftTrigger, &rightTrigger,
                                       &leftShoulder, &rightShoulder, &dPadWest, &dPadEast, &dPadNorth, &dPadSouth,
                                       &command})
        button->Set(false);
}
