// Ads: the adverts of the publisher's service kit; so far whether one shows.
#pragma once

class Ads {
public:
    // Marks an advert as showing and asks the kit to show one. Without the kit (our machines) none shows.
    static void ShowAd();
    static bool isAdShowing() { return _isAdShowing; }
    // The kit's reports.
    static void OnAdStarted() { _isAdShowing = true; }
    static void OnAdFinished() { _isAdShowing = false; }

private:
    static inline bool _isAdShowing = false;
};
