// Ads: the scene's advert component. It shows the service kit's one advert and tells callers whether it is still
// on screen; callers that wait for it poll isAdShowing once per frame.
#pragma once

#include "framework/SingletonBehaviour.h"

namespace Engine {
class TypeInfo;
}

class Ads : public SingletonBehaviour<Ads> {
public:
    static constexpr const char* AdvertTag = "{orvane:ad.showadd}";

    // Whether the placed component's advert is still showing; false when no component is placed.
    static bool isAdShowing();
    // Asks the kit for the advert through the placed component; nothing when none is placed.
    static void ShowAd();

    bool _isAdShowing = false;  // true from the request until the kit's completion

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Show();
};
