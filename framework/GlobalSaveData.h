// GlobalSaveData: one local player's settings record; the first player's is stored in its own save slot.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Argument.h"
#include "engine/math/Math.h"
#include "player/GamepadConfiguration.h"

namespace Engine {
class TypeInfo;
}

struct GlobalSaveData : Engine::SharedRecord {
    std::string playerName;
    float brightness = 1.4f;
    int quality = 1;
    Engine::Vector2 fireButtonOffset{0.0f, 0.0f};  // of the touch fire button
    bool useStaticMoveStick = false;
    Engine::Vector2 moveStickOffset{0.0f, 0.0f};  // of the touch move stick
    int lookSensitivity = 30;
    bool invertAim = false;
    bool lookSpring = false;
    bool autoAim = true;
    GamepadConfiguration gamepadConfiguration = GamepadConfiguration::Default;
    int primaryColourHue = 0;  // 0 to 255
    int secondaryColourHue = 0;
    int illuminationColourHue = 0;
    bool shouldShowAds = false;
    bool voiceChat = false;
    bool microphoneEnabled = false;

    // The record of a save slot; null when the slot is empty or cannot be read as a document. A document with
    // fields that do not read (a gamepad layout a newer build added, a damaged number) keeps every field that
    // does, each other one at its first value with a warning, so one bad value never costs the player every
    // setting.
    static std::shared_ptr<GlobalSaveData> Load(int saveSlot);

    static const Engine::TypeInfo& Type();
};
