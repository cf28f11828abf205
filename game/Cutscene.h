// Cutscene: the component at the root of each cutscene shot template. Its shot's animation events call these to
// speak lines in the cutscene's dialog box, fire sounds, drive the music and the named loops, and message the scene.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "game/KVDialogSystem.h"

namespace Engine {
class TypeInfo;
}

class Cutscene : public Engine::Behaviour {
public:
    KVDialogSystem::Character _nextChar = KVDialogSystem::Character::Noise;  // speaker of the lines that don't wait

    // The Agent's line, which waits for the player's press and then continues the cutscene.
    void ShowDialog(std::string text);
    void ShowDialogNoWait(std::string text);
    void SetDialogCharacter(int ch);
    void PlaySound(std::string eventName);
    void FadeMusic(std::string eventName);
    void StartMusic(std::string eventName);
    void StopMusic(std::string eventName);
    void StartSoundLoop(std::string loopName);
    void StopSoundLoop(std::string loopName);
    // Sends the message by name to every behaviour of the loaded scenes; nobody need answer it.
    void SendGlobalMessage(std::string message);

    static const Engine::TypeInfo& Type();
};
