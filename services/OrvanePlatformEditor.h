// Orvane::PlatformEditor: the kit's simulation on desktop runs. Each call is logged, volumes are kept in fields and
// an advert shows as one on-screen button that completes it when clicked.
#pragma once

#include "services/OrvanePlatform.h"

class Orvane::PlatformEditor : public Orvane::Platform {
public:
    std::string orvaneTag;  // tag of the last advert requested
    Completion adCallback;  // the completion of the advert showing; empty when none shows
    float _masterVolume = 1;
    float _musicVolume = 1;
    float _soundFxVolume = 1;

    void LogEvent(const std::string& type, int int1, int int2, int int3, const std::string& string1,
                  const std::string& string2, const std::string& string3) override;
    void LogDebug(const std::string& message) override;
    void LogInfo(const std::string& message) override;
    void LogError(const std::string& message, const std::exception* exception) override;
    void Event(const std::string& tag, const std::vector<std::string>& values) override;
    // Throws std::logic_error while an advert shows.
    void ShowAd(const std::string& tag, Completion callback) override;
    void SetIconSize(IconSize size) override;
    bool CheatMode() override;
    bool ScreenshotMode() override;
    float GameMusicVolume() override { return _musicVolume; }
    void GameMusicVolume(float value) override;
    float GameSoundFxVolume() override { return _soundFxVolume; }
    void GameSoundFxVolume(float value) override;
    void RequestReview() override;
    bool RequestReviewIfRelevant() override;
    void OpenMoreGames() override;
    void Share(const std::string& caption, const std::string& text, const std::string& imagePath) override;

    // Stores the master volume and hands it to OnSetVolume.
    void setVolume(float volume);
    // Runs the pending completion once and forgets it.
    void adComplete();
    bool isAdShowing() const { return static_cast<bool>(adCallback); }

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnGUI();
};
