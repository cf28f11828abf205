// An analytics backend that records the calls it receives, in order.
#pragma once

#include <string>
#include <vector>

#include "services/AnalyticsBackend.h"

// Turns every call into one line of text appended to a public list, so a test can compare calls,
// arguments and order at once; " unique" ends an Event line when flagged.
class RecordingAnalyticsBackend : public AnalyticsBackend {
public:
    std::vector<std::string> calls;

    void StartView() override { calls.push_back("StartView"); }
    void EndView() override { calls.push_back("EndView"); }
    void StartGame() override { calls.push_back("StartGame"); }
    void Event(const std::string& eventName, const std::string& group, bool unique) override {
        calls.push_back("Event " + eventName + " group=" + group + (unique ? " unique" : ""));
    }
};
