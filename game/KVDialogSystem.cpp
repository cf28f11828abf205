// KVDialogSystem: its registration and the line it says.
#include "game/KVDialogSystem.h"

#include "engine/core/TypeInfo.h"

const Engine::TypeInfo& KVDialogSystem::Type() {
    static const auto info = Engine::TypeInfo::Define<KVDialogSystem, Engine::Behaviour>("KVDialogSystem");
    return info;
}

void KVDialogSystem::SayOneOff(std::string message, Character character, bool, bool) {
    _currentLine = std::move(message);
    _currentCharacter = character;
}
