// LifecycleLogger: the runner's own component, logging each lifecycle call it receives.
#pragma once

#include "engine/core/Behaviour.h"

class LifecycleLogger : public Engine::Behaviour {
public:
    int logEveryFrames = 60;  // frames between two Update lines
    int updates = 0;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
};
