// Adverts: the request to the kit and the showing flag its completion clears.
#include "services/Ads.h"

#include <stdexcept>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"
#include "services/Orvane.h"

void Ads::Awake() { SingletonBehaviour::Awake(); }
void Ads::OnDestroy() { SingletonBehaviour::OnDestroy(); }

void Ads::Start() { sceneObject()->name("Ads"); }

bool Ads::isAdShowing() {
    const Ads* ads = instance();
    return ads && ads->_isAdShowing;
}

void Ads::ShowAd() {
    Ads* ads = instance();
    if (!ads) {
        DebugUtils::Log("Ads: no advert component is placed; no advert shows");
        return;
    }
    ads->Show();
}

void Ads::Show() {
    _isAdShowing = true;
    Engine::Ref<Ads> self(this);
    try {
        Orvane::ShowAd(AdvertTag, Orvane::Completion([self] {
                           if (Ads* ads = self.get()) ads->_isAdShowing = false;
                       }));
    } catch (const std::logic_error& refused) {
        // The desktop kit refuses a second advert; the first one's completion still clears the flag.
        DebugUtils::LogError("Ads: ", refused.what());
    }
}

const Engine::TypeInfo& Ads::Type() {
    static const auto info = Engine::TypeInfo::Define<Ads, Engine::Behaviour>("Ads");
    return info;
}
