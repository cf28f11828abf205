// The intro logo set-up: the first cutscene shot by the "publisher" build setting.
#include "game/IntroLogoSetup.h"

#include "engine/core/TypeInfo.h"
#include "framework/BuildPrefs.h"
#include "game/CutsceneController.h"

// Picks the opening shot of a cutscene at start-up. Awake looks for a CutsceneController on the
// same object and overwrites the name of its first shot with one of two names, which the type
// table exposes as fields.
const Engine::TypeInfo& IntroLogoSetup::Type() {
    static const auto info = Engine::TypeInfo::Define<IntroLogoSetup, Engine::Behaviour>("IntroLogoSetup")
                                 .Field("_marrowickIntro", &IntroLogoSetup::_marrowickIntro)
                                 .Field("_nonMarrowickIntro", &IntroLogoSetup::_nonMarrowickIntro);
    return info;
}

void IntroLogoSetup::Awake() {
    CutsceneController* cutscene = GetComponent<CutsceneController>();
    if (!cutscene) return;
    auto& shots = cutscene->cutsceneShots();
    if (shots.empty()) return;
    // An unset publisher reads as empty, which doesn't match, so such a build gets the other
    // intro.
    const bool marrowick = BuildPrefs::GetString("publisher", "") == MarrowickPublisher;
    shots.front().name = marrowick ? _marrowickIntro : _nonMarrowickIntro;
}
