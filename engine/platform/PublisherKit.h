// PublisherKit: the stand-in for the publisher's service kit on Android, the platform class "orvane.sdk.Orvane".
// It keeps the volumes it is given, answers configured flags, holds the callback proxies it was handed and fires
// them on request, from the calling thread or a real second one.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/AndroidJava.h"

namespace Engine {

class PublisherKit : public JavaClassStandIn {
public:
    static constexpr const char* ClassName = "orvane.sdk.Orvane";

    // The kit of the running engine, registered with the bridge at every engine start.
    static std::shared_ptr<PublisherKit> current();

    JavaValue CallStatic(const std::string& method, const std::vector<JavaValue>& arguments) override;

    // Configured answers.
    void cheatMode(bool value);
    void screenshotMode(bool value);
    void reviewIsRelevant(bool value);
    float musicVolume() const;
    float soundFxVolume() const;
    // Changes the kit's volumes as its own settings page would, then reports the change.
    void SetVolumesFromKit(float music, float soundFx, bool onPlatformThread = false);

    // Calls "onVolumeChanged" on the registered volume proxy; false when none is registered.
    bool FireVolumeChanged(bool onPlatformThread = false);
    // Calls "onCompleted" on the oldest advert proxy still held (it stays held, so a kit that reports twice can be
    // played); false when no advert was requested.
    bool FireAdCompleted(bool onPlatformThread = false);
    // Forgets the oldest advert proxy.
    void DropOldestAdvert();
    // Advert tags in the order they were requested.
    std::vector<std::string> advertTags() const;
    // Each advert shown from now on reports its completion by itself this many frames after its request, and is
    // then forgotten; a negative count (the default) leaves completions to FireAdCompleted.
    void completeAdvertsAfter(int frames);
    // Runs at the start of every frame: the adverts whose time is up complete.
    void Advance();

private:
    mutable std::mutex _lock;
    bool _cheatMode = false;
    bool _screenshotMode = false;
    bool _reviewIsRelevant = true;
    float _musicVolume = 1;
    float _soundFxVolume = 1;
    std::shared_ptr<AndroidJavaProxy> _volumeProxy;
    std::vector<std::shared_ptr<AndroidJavaProxy>> _adProxies;
    std::vector<std::string> _adTags;
    int _completeAfter = -1;
    std::vector<int> _adDueFrames;  // beside _adProxies: the frame each completes by itself, or -1
};

// The platform area's registration: the bridge starts empty with every engine, with the kit in place.
void RegisterPlatformTypes();

}  // namespace Engine
