// The operations a cutscene shot's animation events call, each through the controller, sound controller or music
// manager when there is one.
#include "game/Cutscene.h"

#include "audio/SoundController.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "game/CutsceneController.h"
#include "game/MusicManager.h"

// Turns the messages of a shot's animation events into calls on whichever controller handles them.
// Dialogue and sound loops go to the cutscene controller and music to the music manager, and these
// calls do nothing when that object is absent. The only state kept here is the speaker for the
// dialogue that does not wait.
const Engine::TypeInfo& Cutscene::Type() {
    static const auto info = Engine::TypeInfo::Define<Cutscene, Engine::Behaviour>("Cutscene")
                                 .Enum<KVDialogSystem::Character>()
                                 .Field("_nextChar", &Cutscene::_nextChar)
                                 .Message("ShowDialog", &Cutscene::ShowDialog)
                                 .Message("ShowDialogNoWait", &Cutscene::ShowDialogNoWait)
                                 .Message("SetDialogCharacter", &Cutscene::SetDialogCharacter)
                                 .Message("PlaySound", &Cutscene::PlaySound)
                                 .Message("FadeMusic", &Cutscene::FadeMusic)
                                 .Message("StartMusic", &Cutscene::StartMusic)
                                 .Message("StopMusic", &Cutscene::StopMusic)
                                 .Message("StartSoundLoop", &Cutscene::StartSoundLoop)
                                 .Message("StopSoundLoop", &Cutscene::StopSoundLoop)
                                 .Message("SendGlobalMessage", &Cutscene::SendGlobalMessage);
    return info;
}

// The speaker is fixed as the Agent, so SetDialogCharacter has no effect on this call;
// ShowDialogNoWait is the one that uses the stored character.
void Cutscene::ShowDialog(std::string text) {
    if (CutsceneController* controller = CutsceneController::instance())
        controller->ShowDialog(std::move(text), KVDialogSystem::Character::Agent, true);
}

void Cutscene::ShowDialogNoWait(std::string text) {
    if (CutsceneController* controller = CutsceneController::instance())
        controller->ShowDialog(std::move(text), _nextChar, false);
}

// The number is cast without a range check, so the event has to carry a valid character value. It
// stays in force for every later ShowDialogNoWait until it is set again.
void Cutscene::SetDialogCharacter(int ch) { _nextChar = static_cast<KVDialogSystem::Character>(ch); }

void Cutscene::PlaySound(std::string eventName) { SoundController::FireEvent(eventName, -1); }

void Cutscene::FadeMusic(std::string eventName) {
    if (MusicManager* music = MusicManager::instance()) music->FadeMusic(eventName);
}

void Cutscene::StartMusic(std::string eventName) {
    if (MusicManager* music = MusicManager::instance()) music->StartMusic(eventName);
}

// The string is ignored: the music stops whatever name the event carries.
void Cutscene::StopMusic(std::string) {
    if (MusicManager* music = MusicManager::instance()) music->StopMusic();
}

// The loop is known by its name alone, so StopSoundLoop needs the same string to end it.
void Cutscene::StartSoundLoop(std::string loopName) {
    if (CutsceneController* controller = CutsceneController::instance()) controller->StartSoundLoop(loopName);
}

void Cutscene::StopSoundLoop(std::string loopName) {
    if (CutsceneController* controller = CutsceneController::instance()) controller->StopSoundLoop(loopName);
}

// Reaches all scene objects, not just this shot's, and having no receiver is accepted. The view
// refers to the parameter's own text, which lasts until this method returns.
void Cutscene::SendGlobalMessage(std::string message) {
    Engine::SceneObject::SendMessageToAll(std::string_view(message), {},
                                          Engine::SendMessageOptions::DontRequireReceiver);
}
