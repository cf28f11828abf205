// CampaignJob: the runner's road from boot through the title into the first level's play.
#pragma once

#include "app/RunnerOptions.h"

class CampaignJob {
public:
    // Boots, starts a new single-player game from the title as its menu does, and runs until the first level is
    // Playing; prints each scene and match-state change with its frame. 0 when Playing was reached, 1 otherwise.
    // The engine is running when called; the caller shuts it down.
    static int Run(const RunnerOptions& options);
};
