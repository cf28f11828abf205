// Orvane::PlatformIOS: the thin iOS variant; its native side calls "AdComplete" and "SetVolume" by message name.
#pragma once

#include "services/OrvanePlatform.h"

// Answers much of the platform interface inline with fixed values or empty bodies, while logging,
// events, adverts and the two native messages are only declared here. Icon changes, reviews, the
// list of more games and sharing do nothing, and the cheat and screenshot modes read as off. Game
// code can therefore make the same calls as on the other variants, but must not expect a setter
// here to leave a trace.
class Orvane::PlatformIOS : public Orvane::Platform {
public:
    Completion adCallback;  // the pending advert completion

    void LogEvent(const std::string& type, int int1, int int2, int int3, const std::string& string1,
                  const std::string& string2, const std::string& string3) override;
    void LogDebug(const std::string& message) override;
    void LogInfo(const std::string& message) override;
    void LogError(const std::string& message, const std::exception* exception) override;
    void Event(const std::string& tag, const std::vector<std::string>& values) override;
    void ShowAd(const std::string& tag, Completion callback) override;
    void SetIconSize(IconSize) override {}
    bool CheatMode() override { return false; }
    bool ScreenshotMode() override { return false; }
    // Stays 1 because the setter below drops its value: after GameMusicVolume(0.3f) this still
    // returns 1.
    float GameMusicVolume() override { return 1; }
    void GameMusicVolume(float) override {}
    float GameSoundFxVolume() override { return 1; }
    void GameSoundFxVolume(float) override {}
    void RequestReview() override {}
    bool RequestReviewIfRelevant() override { return true; }
    void OpenMoreGames() override {}
    void Share(const std::string&, const std::string&, const std::string&) override {}

    // Messages from the native side.
    void AdComplete();
    void SetVolume(const std::string& volume);

    static const Engine::TypeInfo& Type();
};
