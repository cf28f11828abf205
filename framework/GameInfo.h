// GameInfo: the scene singleton that holds the game's quality level.
#pragma once

#include "framework/QualityLevel.h"
#include "framework/SingletonBehaviour.h"

class GameInfo : public SingletonBehaviour<GameInfo> {
public:
    // Set in the scene; on a device it is always Low once GameInfo has woken.
    QualityLevel qualityLevel = QualityLevel::Medium;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
};
