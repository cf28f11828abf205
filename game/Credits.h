// Credits: ties the credits scroller to its cutscene: it starts the scroll and, when the scroller reports the end,
// continues the cutscene's waiting shot.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class CreditsScroller;

namespace Engine {
class TypeInfo;
}

class Credits : public Engine::Behaviour {
public:
    Engine::Ref<CreditsScroller> _scroller;

    void StartCredits();
    void CreditsFinished();

    static const Engine::TypeInfo& Type();
};
