// Adverts: the request and the showing flag, reset with every engine.
#include "services/Ads.h"

#include "engine/core/EngineLoop.h"
#include "framework/DebugUtils.h"

void Ads::ShowAd() {
    static const bool resetRegistered = [] {
        Engine::EngineLoop::AddReset([] { _isAdShowing = false; });
        return true;
    }();
    static_cast<void>(resetRegistered);
    DebugUtils::Log("Advert requested");
}
