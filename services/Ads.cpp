// Adverts: the request and the showing flag, reset with every engine.
#include "services/Ads.h"

#include "engine/core/EngineLoop.h"
#include "framework/DebugUtils.h"

void Ads::ResetWithEngine() {
    static const bool registered = [] {
        Engine::EngineLoop::AddReset([] { _isAdShowing = false; });
        return true;
    }();
    static_cast<void>(registered);
}

void Ads::ShowAd() {
    ResetWithEngine();
    DebugUtils::Log("Advert requested");
}

void Ads::OnAdStarted() {
    ResetWithEngine();
    _isAdShowing = true;
}

void Ads::OnAdFinished() { _isAdShowing = false; }
