// The publisher kit stand-in, the platform area's types and its per-engine reset.
#include "engine/platform/PublisherKit.h"

#include <algorithm>

#include "engine/core/EngineLoop.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/platform/VideoPlayer.h"

namespace Engine {
namespace {

// Answers static Java calls by method name and reports volume changes and advert completions back
// through the proxies those calls handed over. One shared kit lives in a static holder: it is
// created and registered with the bridge on first use, and the engine reset replaces it. Calls
// into the kit store volumes, tags and proxies; the firing methods and the per-frame advance call
// the proxies later. A mutex guards the kit's fields, and proxies are called only after it is
// released, because a callback may call straight back into the kit.
std::shared_ptr<PublisherKit>& Current() {
    static std::shared_ptr<PublisherKit> kit;
    return kit;
}

// A call without arguments reads as 0, not as the present volume; an argument of 1.7 is held to 1.
float FloatArgument(const std::vector<JavaValue>& arguments) {
    return arguments.empty() ? 0.0f : std::clamp(JavaValueAs<float>(arguments.front()), 0.0f, 1.0f);
}

JavaValue Fire(const std::shared_ptr<AndroidJavaProxy>& proxy, const std::string& method, bool onPlatformThread) {
    return onPlatformThread ? proxy->InvokeOnPlatformThread(method) : proxy->Invoke(method, {});
}

}  // namespace

std::shared_ptr<PublisherKit> PublisherKit::current() {
    if (!Current()) {
        Current() = std::make_shared<PublisherKit>();
        AndroidJava::RegisterClass(ClassName, Current());
    }
    return Current();
}

JavaValue PublisherKit::CallStatic(const std::string& method, const std::vector<JavaValue>& arguments) {
    std::lock_guard guard(_lock);
    if (method == "setVolumeCallback") {
        const auto* proxy = arguments.empty() ? nullptr : std::get_if<std::shared_ptr<AndroidJavaProxy>>(&arguments[0]);
        // A missing argument, or one that is not a proxy, clears the callback, and
        // FireVolumeChanged then returns false.
        _volumeProxy = proxy ? *proxy : nullptr;
    } else if (method == "showAd") {
        // The tag is kept even when no proxy follows, so _adTags can be longer than _adProxies and
        // their indices need not match.
        _adTags.push_back(arguments.empty() ? std::string() : JavaValueAs<std::string>(arguments[0]));
        if (arguments.size() > 1)
            if (const auto* proxy = std::get_if<std::shared_ptr<AndroidJavaProxy>>(&arguments[1]))
            {
                _adProxies.push_back(*proxy);
                // Pushed together with the proxy, because index i must mean the same advert in
                // both vectors. With a count of 3, a request in frame 100 is due in frame 103; a
                // count of 0 is raised to 1 and is due in frame 101.
                _adDueFrames.push_back(_completeAfter < 0 ? -1 : Time::frameCount() + std::max(1, _completeAfter));
            }
    } else if (method == "isCheatMode") {
        return _cheatMode;
    } else if (method == "isScreenshotMode") {
        return _screenshotMode;
    } else if (method == "getMusicVolume") {
        return _musicVolume;
    } else if (method == "getSoundFxVolume") {
        return _soundFxVolume;
    } else if (method == "setMusicVolume") {
        _musicVolume = FloatArgument(arguments);
    } else if (method == "setSoundFxVolume") {
        _soundFxVolume = FloatArgument(arguments);
    } else if (method == "requestReviewIfRelevant") {
        return _reviewIsRelevant;
    }
    // Calls that have no result and method names not listed above end here with an empty value.
    return {};
}

void PublisherKit::cheatMode(bool value) {
    std::lock_guard guard(_lock);
    _cheatMode = value;
}

void PublisherKit::screenshotMode(bool value) {
    std::lock_guard guard(_lock);
    _screenshotMode = value;
}

void PublisherKit::reviewIsRelevant(bool value) {
    std::lock_guard guard(_lock);
    _reviewIsRelevant = value;
}

float PublisherKit::musicVolume() const {
    std::lock_guard guard(_lock);
    return _musicVolume;
}

float PublisherKit::soundFxVolume() const {
    std::lock_guard guard(_lock);
    return _soundFxVolume;
}

void PublisherKit::SetVolumesFromKit(float music, float soundFx, bool onPlatformThread) {
    {
        std::lock_guard guard(_lock);
        _musicVolume = std::clamp(music, 0.0f, 1.0f);
        _soundFxVolume = std::clamp(soundFx, 0.0f, 1.0f);
    }
    // Must stay outside the block above: FireVolumeChanged takes the same non-recursive mutex and
    // would deadlock.
    FireVolumeChanged(onPlatformThread);
}

bool PublisherKit::FireVolumeChanged(bool onPlatformThread) {
    std::shared_ptr<AndroidJavaProxy> proxy;
    {
        std::lock_guard guard(_lock);
        // The copied shared_ptr keeps the proxy alive through the call even if setVolumeCallback
        // replaces it meanwhile.
        proxy = _volumeProxy;
    }
    if (!proxy) return false;
    Fire(proxy, "onVolumeChanged", onPlatformThread);
    return true;
}

bool PublisherKit::FireAdCompleted(bool onPlatformThread) {
    std::shared_ptr<AndroidJavaProxy> proxy;
    {
        std::lock_guard guard(_lock);
        if (!_adProxies.empty()) proxy = _adProxies.front();
    }
    if (!proxy) return false;
    Fire(proxy, "onCompleted", onPlatformThread);
    return true;
}

void PublisherKit::DropOldestAdvert() {
    std::lock_guard guard(_lock);
    // Both fronts go together to keep the indices paired; the tag stays in _adTags as a record of
    // the request.
    if (!_adProxies.empty()) _adProxies.erase(_adProxies.begin());
    if (!_adDueFrames.empty()) _adDueFrames.erase(_adDueFrames.begin());
}

void PublisherKit::completeAdvertsAfter(int frames) {
    std::lock_guard guard(_lock);
    _completeAfter = frames;
}

void PublisherKit::Advance() {
    std::vector<std::shared_ptr<AndroidJavaProxy>> due;
    {
        std::lock_guard guard(_lock);
        for (std::size_t i = 0; i < _adProxies.size();) {
            // A due frame of -1 leaves the advert to FireAdCompleted. After an erase the next
            // advert slides into index i, so i moves on only in the else branch.
            if (_adDueFrames[i] >= 0 && _adDueFrames[i] <= Time::frameCount()) {
                due.push_back(_adProxies[i]);
                _adProxies.erase(_adProxies.begin() + static_cast<std::ptrdiff_t>(i));
                _adDueFrames.erase(_adDueFrames.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }
    // The due proxies have already left the kit's lists, so an onCompleted that requests another
    // advert can enter CallStatic without disturbing this loop.
    for (const auto& proxy : due) Fire(proxy, "onCompleted", false);
}

std::vector<std::string> PublisherKit::advertTags() const {
    std::lock_guard guard(_lock);
    return _adTags;
}

void RegisterPlatformTypes() {
    RegisterType<VideoClip>();
    RegisterType<VideoPlayer>();
    // The initialiser of a function's static runs once, so calling this function again does not
    // add a second reset.
    static const bool resetAdded = (EngineLoop::AddReset([] {
                                        AndroidJava::Reset();
                                        // current() builds and registers a kit only when the
                                        // holder is empty, so the old kit has to be dropped first
                                        // or the new engine would keep its volumes, flags and
                                        // proxies.
                                        Current().reset();
                                        PublisherKit::current();
                                    }),
                                    true);
    (void)resetAdded;
}

}  // namespace Engine
