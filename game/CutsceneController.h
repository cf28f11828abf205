// CutsceneController: the scene singleton of a cutscene scene; so far its list of shots, played in order.
#pragma once

#include <string>
#include <vector>

#include "framework/SingletonBehaviour.h"

namespace Engine {
class TypeInfo;
}

class CutsceneController : public SingletonBehaviour<CutsceneController> {
public:
    struct CutsceneShot {
        std::string name;  // the template's name under "Cutscenes/"
        float time = 0;    // seconds the shot lasts
        bool waitForContinue = false;

        static const Engine::TypeInfo& Type();
    };

    std::vector<CutsceneShot>& cutsceneShots() { return _cutsceneShots; }

    static const Engine::TypeInfo& Type();

private:
    std::vector<CutsceneShot> _cutsceneShots;  // in playing order
};
