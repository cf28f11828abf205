// KVDialogSystem: the dialog box of a HUD with the speakers' faces and the radio-static lead-in before a line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/DialogSystem.h"

namespace Engine {
class EnumInfo;
}

class KVDialogSystem : public DialogSystem {
public:
    // Level data names speakers by these members; None shows no face.
    enum class Character : std::int32_t { Agent = 0, AI = 1, Noise = 2, None = 3 };

    std::vector<Engine::Ref<Engine::GuiPanel>> _characterFaces;  // indexed by Character
    Engine::Ref<Engine::AudioSource> _noiseSound;                // the radio static
    Character _lastActiveCharacter = Character::None;

    // The line as the speaker, without waiting for a press; the box stays open.
    Engine::Coroutine Say(std::string message, Character ch);
    // A second of static first, then the line; the box stays open.
    Engine::Coroutine SayWithStatic(std::string message, Character ch);
    // One line, with the lead-in when `useStatic`; then the box closes and the faces leave.
    Engine::Coroutine SayOneOff(std::string message, Character ch, bool useStatic, bool allowInput);
    void SetCharacter(Character ch);

    Character currentCharacter() const { return _lastActiveCharacter; }

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;

private:
    Engine::Coroutine StartDialogRoutine(Engine::Enumerator routine);
    Engine::Enumerator StaticLeadIn();
    Engine::Enumerator SayRoutine(std::string message, Character ch);
    Engine::Enumerator SayWithStaticRoutine(std::string message, Character ch);
    Engine::Enumerator KV_SayOneOffWithStatic(std::string message, Character ch, bool useStatic, bool allowInput);

    std::shared_ptr<Routine> _dialogRoutine;
};

// The character's member names, for the tables of the types that store it.
Engine::EnumInfo DescribeEnum(KVDialogSystem::Character);
