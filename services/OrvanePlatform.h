// Orvane::Platform: the base of the kit's platform components, one per run on "OrvaneSDK".
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "input/OVJoypadManager.h"
#include "services/Orvane.h"

namespace Engine {
class TypeInfo;
}

class Orvane::Platform : public Engine::Behaviour {
public:
    // Called with the volume (0..1) when the kit changes volumes; the default handler until replaced.
    VolumeHandler OnSetVolume;
    // The kit's joypad manager on the same object; the gamepad layer sets it when "OrvaneSDK" is made.
    Engine::Ref<OVJoypadManager> joypadManager;

    virtual void LogEvent(const std::string& type, int int1, int int2, int int3, const std::string& string1,
                          const std::string& string2, const std::string& string3) = 0;
    virtual void LogDebug(const std::string& message) = 0;
    virtual void LogInfo(const std::string& message) = 0;
    virtual void LogError(const std::string& message, const std::exception* exception) = 0;
    virtual void Event(const std::string& tag, const std::vector<std::string>& values) = 0;
    virtual void ShowAd(const std::string& tag, Completion callback) = 0;
    virtual void SetIconSize(IconSize size) = 0;
    virtual bool CheatMode() = 0;
    virtual bool ScreenshotMode() = 0;
    virtual float GameMusicVolume() = 0;
    virtual void GameMusicVolume(float value) = 0;
    virtual float GameSoundFxVolume() = 0;
    virtual void GameSoundFxVolume(float value) = 0;
    virtual void RequestReview() = 0;
    virtual bool RequestReviewIfRelevant() = 0;
    virtual void OpenMoreGames() = 0;
    virtual void Share(const std::string& caption, const std::string& text, const std::string& imagePath) = 0;

    static const Engine::TypeInfo& Type();

protected:
    // The error line every platform writes: the message, then the exception's in brackets when there is one.
    static void WriteErrorLine(const std::string& message, const std::exception* exception);
};
