// IntroLogoSetup: names the start-up cutscene's first shot after the build's publisher.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class IntroLogoSetup : public Engine::Behaviour {
public:
    static constexpr const char* MarrowickPublisher = "Marrowick Games";

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;

private:
    std::string _marrowickIntro = "Game Intro";
    std::string _nonMarrowickIntro = "Game Intro_NO_MW";
};
