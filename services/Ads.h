// Ads: the adverts of the publisher's service kit; so far whether one shows.
#pragma once

class Ads {
public:
    // Asks the kit to show an advert. Without the kit (our machines) none shows and the flag stays clear.
    static void ShowAd();
    static bool isAdShowing() { return _isAdShowing; }
    // The kit's reports.
    static void OnAdStarted();
    static void OnAdFinished();

private:
    // The flag starts clear with every engine.
    static void ResetWithEngine();

    static inline bool _isAdShowing = false;
};
