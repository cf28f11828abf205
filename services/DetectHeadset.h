// DetectHeadset: whether a headset is plugged in; no device this game runs on can tell, so the answer is always no.
#pragma once

class DetectHeadset {
public:
    static bool CanDetect() { return false; }
    static bool Detect() { return false; }
};
