// KVDialogSystem: its registration and the line it says.
#include "game/KVDialogSystem.h"

#include "engine/core/TypeInfo.h"

Engine::EnumInfo DescribeEnum(KVDialogSystem::Character) {
    using Character = KVDialogSystem::Character;
    return Engine::EnumInfo::Define<Character>("KVDialogSystem::Character")
        .Value("Agent", Character::Agent)
        .Value("AI", Character::AI)
        .Value("Noise", Character::Noise)
        .Value("None", Character::None);
}

const Engine::TypeInfo& KVDialogSystem::Type() {
    static const auto info = Engine::TypeInfo::Define<KVDialogSystem, Engine::Behaviour>("KVDialogSystem")
        .Enum<Character>();
    return info;
}

void KVDialogSystem::SayOneOff(std::string message, Character character, bool, bool) {
    _currentLine = std::move(message);
    _currentCharacter = character;
}
