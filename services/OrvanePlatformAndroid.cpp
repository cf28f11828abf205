// The Android bridge: static calls on the kit's platform class, and the main-thread queue its callbacks fill.
#include "services/OrvanePlatformAndroid.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"

namespace {

// Turns kit operations into static Java calls and brings the kit's callbacks back to the main
// thread. Awake registers the volume proxy, and each ShowAd creates a proxy holding that advert's
// completion. When the kit reports through a proxy, the proxy appends an entry to the shared call
// list, and Update drains that list, logging and running the entries in turn. The bridge and its
// proxies own the list jointly, so a late callback still has somewhere to write; its lock guards
// the entries.
constexpr const char* CompletionLine = "Engine completion handler called - Will call action on UI Thread";

}  // namespace

const Engine::TypeInfo& Orvane::PlatformAndroid::Type() {
    static const auto info =
        Engine::TypeInfo::Define<Orvane::PlatformAndroid, Orvane::Platform>("Orvane.PlatformAndroid");
    return info;
}

const Engine::AndroidJavaClass& Orvane::PlatformAndroid::Kit() {
    // Made on demand as well as in Awake, so a kit call that comes before Awake still finds the
    // class.
    if (!_orvaneSDKClass) _orvaneSDKClass.emplace(KitClassName);
    return *_orvaneSDKClass;
}

void Orvane::PlatformAndroid::Awake() {
    _orvaneSDKClass.emplace(KitClassName);
    // The proxy shares the list but holds only a reference to the bridge, which its queued action
    // tests for null before use.
    auto proxy = std::make_shared<SetVolumeCallback>(_callList, Engine::Ref<PlatformAndroid>(this));
    Kit().CallStatic("setVolumeCallback", std::shared_ptr<Engine::AndroidJavaProxy>(proxy));
}

void Orvane::PlatformAndroid::Update() { DrainCallList(); }

// With A and B queued, and A queueing C, the order is A, B, C in one drain. An empty list is what
// ends the loop, so an action that always queues another would keep the frame from ending.
void Orvane::PlatformAndroid::DrainCallList() {
    // One entry at a time is taken under the lock and run outside it, so a callback arriving meanwhile never
    // waits for game code, and an action that queues another sees it run in this same drain.
    for (;;) {
        CallList::Entry entry;
        {
            std::lock_guard guard(_callList->lock);
            if (_callList->entries.empty()) return;
            entry = std::move(_callList->entries.front());
            _callList->entries.pop_front();
        }
        if (!entry.logLine.empty()) Engine::Debug::LogDebug(entry.logLine);
        // An advert that finishes with no completion to run leaves an entry with only its log
        // line.
        if (!entry.action) continue;
        // A failing action is logged and the loop goes on, so it can't hold back the entries
        // behind it.
        try {
            entry.action();
        } catch (const std::exception& failure) {
            Engine::Debug::LogError(std::string("Scheduled call failed: ") + failure.what());
        } catch (...) {
            Engine::Debug::LogError("Scheduled call failed: unknown failure");
        }
    }
}

void Orvane::PlatformAndroid::LogEvent(const std::string& type, int int1, int int2, int int3,
                                       const std::string& string1, const std::string& string2,
                                       const std::string& string3) {
    Kit().CallStatic("logEvent", type, int1, int2, int3, string1, string2, string3);
}

void Orvane::PlatformAndroid::LogDebug(const std::string& message) {
    Engine::Debug::Log(message);
    Kit().CallStatic("logDebug", message);
}

void Orvane::PlatformAndroid::LogInfo(const std::string& message) {
    Engine::Debug::Log(message);
    Kit().CallStatic("logInfo", message);
}

void Orvane::PlatformAndroid::LogError(const std::string& message, const std::exception* exception) {
    WriteErrorLine(message, exception);
    // The language keeps no stack trace with an exception: the kit gets empty text in its place.
    Kit().CallStatic("logError", message, std::string());
}

void Orvane::PlatformAndroid::Event(const std::string&, const std::vector<std::string>&) {}

void Orvane::PlatformAndroid::ShowAd(const std::string& tag, Completion callback) {
    // Each advert gets its own handler, so the completions of overlapping adverts stay apart.
    auto handler = std::make_shared<AdCompletionHandler>(_callList, std::move(callback));
    Kit().CallStatic("showAd", tag, std::shared_ptr<Engine::AndroidJavaProxy>(handler));
}

void Orvane::PlatformAndroid::SetIconSize(IconSize size) { Kit().CallStatic("setIconSize", static_cast<int>(size)); }
bool Orvane::PlatformAndroid::CheatMode() { return Kit().CallStatic<bool>("isCheatMode"); }
bool Orvane::PlatformAndroid::ScreenshotMode() { return Kit().CallStatic<bool>("isScreenshotMode"); }
// Asked from the kit on each call, with nothing cached here; the volume callback relies on this to
// learn the new level.
float Orvane::PlatformAndroid::GameMusicVolume() { return Kit().CallStatic<float>("getMusicVolume"); }
void Orvane::PlatformAndroid::GameMusicVolume(float value) { Kit().CallStatic("setMusicVolume", value); }
float Orvane::PlatformAndroid::GameSoundFxVolume() { return Kit().CallStatic<float>("getSoundFxVolume"); }
void Orvane::PlatformAndroid::GameSoundFxVolume(float value) { Kit().CallStatic("setSoundFxVolume", value); }
void Orvane::PlatformAndroid::RequestReview() { Kit().CallStatic("requestReview"); }
bool Orvane::PlatformAndroid::RequestReviewIfRelevant() { return Kit().CallStatic<bool>("requestReviewIfRelevant"); }
void Orvane::PlatformAndroid::OpenMoreGames() { Kit().CallStatic("openMoreGames"); }

void Orvane::PlatformAndroid::Share(const std::string& caption, const std::string& text, const std::string& imagePath) {
    Kit().CallStatic("share", caption, text, imagePath);
}

void Orvane::PlatformAndroid::PlatformProxyWithCallList::callOnEngineThread(Action action) {
    std::lock_guard guard(_callList->lock);
    // The log line travels with the action because the drain, not the calling thread, writes it.
    // Volume reports pass through here too and so log the same line.
    _callList->entries.push_back({CompletionLine, std::move(action)});
}

Orvane::PlatformAndroid::AdCompletionHandler::AdCompletionHandler(std::shared_ptr<CallList> callList,
                                                                  Completion adCallback)
    : PlatformProxyWithCallList("orvane.sdk.Orvane$AdCompletionCallback", std::move(callList)),
      _adCallback(std::move(adCallback)) {}

Engine::JavaValue Orvane::PlatformAndroid::AdCompletionHandler::Invoke(const std::string& method,
                                                                       const std::vector<Engine::JavaValue>&) {
    if (method == "onCompleted") onCompleted();
    return {};
}

void Orvane::PlatformAndroid::AdCompletionHandler::onCompleted() {
    Completion completion;
    {
        // Taking and clearing under one lock means two reports arriving together can't both get
        // the completion.
        std::lock_guard guard(_lock);
        completion = std::move(_adCallback);
        _adCallback = nullptr;
    }
    if (!completion) {
        // No action, just the log line: the path for a repeated report or an advert shown with an
        // empty callback.
        callOnEngineThread({});
        return;
    }
    // Captured by value, so the queued action doesn't depend on this handler still being alive.
    callOnEngineThread([completion] { completion(); });
}

Orvane::PlatformAndroid::SetVolumeCallback::SetVolumeCallback(std::shared_ptr<CallList> callList,
                                                              Engine::Ref<PlatformAndroid> target)
    : PlatformProxyWithCallList("orvane.sdk.Orvane$VolumeCallback", std::move(callList)), _target(target) {}

Engine::JavaValue Orvane::PlatformAndroid::SetVolumeCallback::Invoke(const std::string& method,
                                                                     const std::vector<Engine::JavaValue>&) {
    if (method == "onVolumeChanged") onVolumeChanged();
    return {};
}

void Orvane::PlatformAndroid::SetVolumeCallback::onVolumeChanged() {
    // The target is read on the main thread only: handles are not for other threads.
    const Engine::Ref<PlatformAndroid> target = _target;
    // The report's arguments are not used: a custom handler gets the music volume read from the
    // kit when the action runs, so two reports waiting in the queue both deliver the level current
    // at that moment.
    callOnEngineThread([target] {
        PlatformAndroid* platform = target.get();
        if (!platform || !platform->OnSetVolume) {
            Engine::Debug::LogWarning(std::string("No volume listener (_target=") +
                                      (platform ? platform->name() : "null") + ", OnSetVolume is null)");
            return;
        }
        // The default handler would set the master volume from the music volume and so silence everything with
        // the music; for a kit report it sets only the mixer's attenuations.
        if (platform->OnSetVolume == Orvane::DefaultVolumeHandler())
            Orvane::ApplyMixerVolumes();
        else
            platform->OnSetVolume(platform->GameMusicVolume());
    });
}
