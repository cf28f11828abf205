// MenuBobDebug: swings its object from side to side on real time, 15 units either way, every 4 pi seconds.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class MenuBobDebug : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type();

protected:
    void Update() override;
};
