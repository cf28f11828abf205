// KVDialogSystem: the speakers' faces and the routines that say a line as a speaker, with or without static.
#include "game/KVDialogSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiPanel.h"
#include "engine/gui/GuiSprite.h"
#include "framework/Routine.h"
#include "hud/Language.h"

namespace {
// Plays spoken lines in a dialog box while showing the face of whoever speaks. The public calls
// each wrap a coroutine and pass it to StartDialogRoutine, which keeps one running at a time.
// Those coroutines switch faces through SetCharacter, may play the static first, and leave the
// text itself to the base DialogSystem.
constexpr float StaticSeconds = 1;  // game time the static plays before the speaker's line
}

Engine::EnumInfo DescribeEnum(KVDialogSystem::Character) {
    using Character = KVDialogSystem::Character;
    // The strings are what data uses to name a speaker, so renaming one breaks data that holds the
    // old name.
    return Engine::EnumInfo::Define<Character>("KVDialogSystem::Character")
        .Value("Agent", Character::Agent)
        .Value("AI", Character::AI)
        .Value("Noise", Character::Noise)
        .Value("None", Character::None);
}

const Engine::TypeInfo& KVDialogSystem::Type() {
    static const auto info = Engine::TypeInfo::Define<KVDialogSystem, DialogSystem>("KVDialogSystem")
        .Enum<Character>()
        .Field("_characterFaces", &KVDialogSystem::_characterFaces)
        .Field("_noiseSound", &KVDialogSystem::_noiseSound)
        .Field("_lastActiveCharacter", &KVDialogSystem::_lastActiveCharacter);
    return info;
}

void KVDialogSystem::Start() { DialogSystem::Start(); }

// Brings in the speaker's face, dismisses the previous one and makes the others transparent. Going
// from Agent (0) to AI (1), face 1 comes in, face 0 is dismissed and face 2 gets alpha 0. With
// three faces, None (3) matches no index, so the last face just leaves.
void KVDialogSystem::SetCharacter(Character ch) {
    const int speaker = static_cast<int>(ch), last = static_cast<int>(_lastActiveCharacter);
    for (int i = 0; i < static_cast<int>(_characterFaces.size()); ++i) {
        Engine::GuiPanel* face = _characterFaces[i].get();
        if (!face) continue;
        // Tested before the last speaker, so a character who speaks twice in a row is not
        // dismissed.
        if (i == speaker) {
            face->BringIn();
        } else if (i == last) {
            face->Dismiss();
        } else if (Engine::GuiSprite* sprite = face->GetComponent<Engine::GuiSprite>()) {
            sprite->SetColor(Engine::Color(1, 1, 1, 0));
        }
    }
    _lastActiveCharacter = ch;
}

Engine::Coroutine KVDialogSystem::StartDialogRoutine(Engine::Enumerator routine) {
    // A line still in progress is cut off here; otherwise two routines would write to the same
    // box.
    if (_dialogRoutine) _dialogRoutine->Kill();
    _dialogRoutine = Routine::Start(std::move(routine));
    return HandleOf(_dialogRoutine);
}

Engine::Coroutine KVDialogSystem::Say(std::string message, Character ch) {
    return StartDialogRoutine(SayRoutine(std::move(message), ch));
}

Engine::Coroutine KVDialogSystem::SayWithStatic(std::string message, Character ch) {
    return StartDialogRoutine(SayWithStaticRoutine(std::move(message), ch));
}

Engine::Coroutine KVDialogSystem::SayOneOff(std::string message, Character ch, bool useStatic, bool allowInput) {
    return StartDialogRoutine(KV_SayOneOffWithStatic(std::move(message), ch, useStatic, allowInput));
}

// The transmission text over the static, for a second once the box is in.
Engine::Enumerator KVDialogSystem::StaticLeadIn() {
    SetCharacter(Character::Noise);
    BringIn();
    // Set at once, so the box doesn't show the previous line while it comes in.
    SetTextNow(Language::Get("DLG_TRANSMISSION"));
    while (isTransitioning()) co_yield nullptr;
    if (Engine::AudioSource* noise = _noiseSound.get()) noise->Play();
    co_yield Engine::WaitForSeconds(StaticSeconds);
}

// The message is taken by value because the coroutine outlives the call that started it and needs
// its own copy.
Engine::Enumerator KVDialogSystem::SayRoutine(std::string message, Character ch) {
    SetCharacter(ch);
    const Engine::Coroutine line = DialogSystem::Say(std::move(message), false);
    if (line) co_yield line;
}

Engine::Enumerator KVDialogSystem::SayWithStaticRoutine(std::string message, Character ch) {
    Engine::Enumerator leadIn = StaticLeadIn();
    // Yielding the nested routine holds this one until the static has had its time.
    co_yield leadIn;
    SetCharacter(ch);
    if (Engine::AudioSource* noise = _noiseSound.get()) noise->Stop();
    const Engine::Coroutine line = DialogSystem::Say(std::move(message), false);
    if (line) co_yield line;
}

Engine::Enumerator KVDialogSystem::KV_SayOneOffWithStatic(std::string message, Character ch, bool useStatic,
                                                         bool allowInput) {
    if (useStatic) {
        Engine::Enumerator leadIn = StaticLeadIn();
        co_yield leadIn;
        if (Engine::AudioSource* noise = _noiseSound.get()) noise->Stop();
    }
    SetCharacter(ch);
    const Engine::Coroutine line = DialogSystem::SayOneOff(std::move(message), allowInput);
    if (line) co_yield line;
    SetCharacter(Character::None);
    while (isTransitioning()) co_yield nullptr;
    // Cleared only after the box has finished moving, so the text doesn't vanish while it is still
    // in view.
    SetTextNow("");
}
