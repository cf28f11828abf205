// AnalyticsBackend: the base of the analytics services that Analytics hands every call to; each call does nothing here.
#pragma once

#include <string>

class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;

    virtual void StartView() {}
    virtual void EndView() {}
    virtual void StartGame() {}
    virtual void Event(const std::string& eventName, const std::string& group, bool unique) {
        (void)eventName;
        (void)group;
        (void)unique;
    }
};
