// PlatformSpecific's test of the build and its registration.
#include "framework/PlatformSpecific.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "framework/BuildPrefs.h"

// Decides on each enable whether the object may stay on this build, by reading the build settings
// and comparing them with the flags. The console test and the platform test are independent:
// passing the first does not skip the second. Both act through HideOrDestroy, which takes its
// manner from _destroySceneObject.
void PlatformSpecific::OnEnable() {
    if (!_console && BuildPrefs::GetBool("isConsoleBuild", false)) HideOrDestroy();
    const std::string platform = BuildPrefs::GetString("platform", "");
    // On "OUYA" only _ouya counts and _android is not consulted; on other values it is the
    // reverse.
    if (platform == "OUYA") {
        if (!_ouya) HideOrDestroy();
    } else if (!_android) {
        HideOrDestroy();
    }
}

void PlatformSpecific::HideOrDestroy() {
    if (_destroySceneObject)
        Engine::Object::Destroy(sceneObject());
    else
        sceneObject()->SetActive(false);
}

const Engine::TypeInfo& PlatformSpecific::Type() {
    static const auto info = Engine::TypeInfo::Define<PlatformSpecific, Engine::Behaviour>("PlatformSpecific")
                                 .Field("_destroySceneObject", &PlatformSpecific::_destroySceneObject)
                                 .Field("_webPlayer", &PlatformSpecific::_webPlayer)
                                 .Field("_android", &PlatformSpecific::_android)
                                 .Field("_iOS", &PlatformSpecific::_iOS)
                                 .Field("_ouya", &PlatformSpecific::_ouya)
                                 .Field("_console", &PlatformSpecific::_console);
    return info;
}
