// Orvane::PlatformAndroid: the bridge to the kit's platform class "orvane.sdk.Orvane". The kit's callbacks arrive
// on a platform thread; they only queue actions, which the bridge runs on the main thread once per frame.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/platform/AndroidJava.h"
#include "services/OrvanePlatform.h"

class Orvane::PlatformAndroid : public Orvane::Platform {
public:
    using Action = std::function<void()>;

    // The queue the callbacks fill; shared with the proxies, which the kit may keep past the bridge's life.
    struct CallList {
        struct Entry {
            std::string logLine;  // written on the main thread: the engine's log is not for other threads
            Action action;        // may be empty
        };
        std::mutex lock;
        std::deque<Entry> entries;
    };

    class PlatformProxyWithCallList;
    class AdCompletionHandler;
    class SetVolumeCallback;

    static constexpr const char* KitClassName = "orvane.sdk.Orvane";

    void LogEvent(const std::string& type, int int1, int int2, int int3, const std::string& string1,
                  const std::string& string2, const std::string& string3) override;
    void LogDebug(const std::string& message) override;
    void LogInfo(const std::string& message) override;
    void LogError(const std::string& message, const std::exception* exception) override;
    void Event(const std::string& tag, const std::vector<std::string>& values) override;
    void ShowAd(const std::string& tag, Completion callback) override;
    void SetIconSize(IconSize size) override;
    bool CheatMode() override;
    bool ScreenshotMode() override;
    float GameMusicVolume() override;
    void GameMusicVolume(float value) override;
    float GameSoundFxVolume() override;
    void GameSoundFxVolume(float value) override;
    void RequestReview() override;
    bool RequestReviewIfRelevant() override;
    void OpenMoreGames() override;
    void Share(const std::string& caption, const std::string& text, const std::string& imagePath) override;

    // Runs the queued actions in order, each outside the lock; actions queued meanwhile run in the same drain.
    void DrainCallList();
    const std::shared_ptr<CallList>& callList() const { return _callList; }

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Update() override;

private:
    const Engine::AndroidJavaClass& Kit();

    std::optional<Engine::AndroidJavaClass> _orvaneSDKClass;
    std::shared_ptr<CallList> _callList = std::make_shared<CallList>();
};

// Base of the bridge's interface proxies: hands actions to the main thread through the bridge's list.
class Orvane::PlatformAndroid::PlatformProxyWithCallList : public Engine::AndroidJavaProxy {
public:
    PlatformProxyWithCallList(std::string interfaceName, std::shared_ptr<CallList> callList)
        : AndroidJavaProxy(std::move(interfaceName)), _callList(std::move(callList)) {}

    // Any thread: queues the action for the next drain.
    void callOnEngineThread(Action action);

protected:
    std::shared_ptr<CallList> _callList;
};

// "orvane.sdk.Orvane$AdCompletionCallback": queues the advert's completion once, however often the kit reports.
class Orvane::PlatformAndroid::AdCompletionHandler : public PlatformProxyWithCallList {
public:
    AdCompletionHandler(std::shared_ptr<CallList> callList, Completion adCallback);
    Engine::JavaValue Invoke(const std::string& method, const std::vector<Engine::JavaValue>& arguments) override;
    void onCompleted();

private:
    std::mutex _lock;
    Completion _adCallback;
};

// "orvane.sdk.Orvane$VolumeCallback": queues the delivery of the kit's new volume to the target's handler.
class Orvane::PlatformAndroid::SetVolumeCallback : public PlatformProxyWithCallList {
public:
    SetVolumeCallback(std::shared_ptr<CallList> callList, Engine::Ref<PlatformAndroid> target);
    Engine::JavaValue Invoke(const std::string& method, const std::vector<Engine::JavaValue>& arguments) override;
    void onVolumeChanged();

private:
    Engine::Ref<PlatformAndroid> _target;
};
