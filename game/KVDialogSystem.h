// KVDialogSystem: the dialog box of a HUD with the speakers' faces; so far only the speakers that level data names.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"

namespace Engine {
class EnumInfo;
class TypeInfo;
}

class KVDialogSystem : public Engine::Behaviour {
public:
    // Level data names speakers by these members; None shows no face.
    enum class Character : std::int32_t { Agent = 0, AI = 1, Noise = 2, None = 3 };

    // Says a line once: `useStatic` plays the radio-static lead-in, `allowInput` lets the player skip it. So far
    // it keeps the line being said.
    void SayOneOff(std::string message, Character character, bool useStatic, bool allowInput);
    const std::string& currentLine() const { return _currentLine; }
    Character currentCharacter() const { return _currentCharacter; }

    static const Engine::TypeInfo& Type();

private:
    std::string _currentLine;
    Character _currentCharacter = Character::None;
};

// The character's member names, for the tables of the types that store it.
Engine::EnumInfo DescribeEnum(KVDialogSystem::Character);
