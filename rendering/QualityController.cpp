// The quality level's choice and the settings that follow it.
#include "rendering/QualityController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/GraphicsSettings.h"
#include "engine/rendering/Shader.h"
#include "framework/BuildPrefs.h"
#include "framework/DebugUtils.h"
#include "framework/SaveGameManager.h"

namespace {

// Halves go to the even neighbour: 1366 x 0.75 = 1024.5 gives 1024.
int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

// Sets the engine's quality level and passes the values derived from it to the shader, time,
// screen and custom settings. Awake records the native screen size from which UpdateResolution
// scales, so it has to run first; Start then picks the level from the save data and applies the
// updates without sending the notice. Later changes go through SetToDefaultQuality or SetQuality,
// which apply and announce them only if the level moved. The updates read the level back from the
// engine, so it must be set before they run.
void QualityController::Awake() {
    SingletonBehaviour::Awake();
    if (instance() != this) return;
    Engine::Screen::sleepTimeout(Engine::Screen::NeverSleep);
    // The first controller of the run sees the device's own screen; later levels' controllers would see the size
    // an earlier level reduced it to, so the native size is kept from the first one.
    if (!_nativeScreenRecorded) {
        _nativeScreenRecorded = true;
        // Larger side first, whatever way the device is held: 1080 x 1920 is kept as 1920 x 1080.
        _nativeScreenWidth = std::max(Engine::Screen::width(), Engine::Screen::height());
        _nativeScreenHeight = std::min(Engine::Screen::width(), Engine::Screen::height());
    }
    DebugUtils::LogDebug("Graphics device ID:", Engine::SystemInfo::graphicsDeviceID());
    DebugUtils::LogDebug("Graphics device name:", Engine::SystemInfo::graphicsDeviceName());
    DebugUtils::LogDebug("Graphics device vendor ID:", Engine::SystemInfo::graphicsDeviceVendorID());
    DebugUtils::LogDebug("Graphics device vendor name:", Engine::SystemInfo::graphicsDeviceVendor());
}

void QualityController::Start() {
    // The result is ignored on purpose of order here: the updates below must run even when the
    // engine already stood at the right level.
    FindBestQualityLevel(0);
    UpdateShaderLOD();
    UpdateTimeDelta();
    UpdateResolution();
    UpdateCustomSettings();
}

void QualityController::ApplyAll() {
    UpdateShaderLOD();
    UpdateTimeDelta();
    UpdateResolution();
    UpdateCustomSettings();
    NotifyQualitySettingsChanged();
}

void QualityController::SetToDefaultQuality(int qualityOffset) {
    if (FindBestQualityLevel(qualityOffset)) ApplyAll();
}

void QualityController::SetQuality(int qualityLevel) {
    if (qualityLevel == Engine::QualitySettings::GetQualityLevel()) return;
    Engine::QualitySettings::SetQualityLevel(qualityLevel, true);
    ApplyAll();
}

bool QualityController::FindBestQualityLevel(int qualityOffset) {
    // The stored quality is shifted up by one, so a stored 1 and absent save data both start from
    // level 2.
    int base = 1 + 1;  // the stored setting's default
    SaveGameManager* saves = SaveGameManager::instance();
    if (saves && !saves->globalSaveData.empty() && saves->globalSaveData[0]) base = saves->globalSaveData[0]->quality + 1;
    if (BuildPrefs::GetString("platform", "") == "OUYA") base = 2;
    const int last = static_cast<int>(Engine::QualitySettings::names().size()) - 1;
    // With four level names last is 3, so base 2 and offset 2 give 4, clamped to 3. With no names
    // last is -1, and the inner max keeps the upper bound from falling below the lower one.
    const int level = std::clamp(qualityOffset + base, 0, std::max(last, 0));
    if (level == Engine::QualitySettings::GetQualityLevel()) return false;
    Engine::QualitySettings::SetQualityLevel(level, true);
    return true;
}

// Accepts any number: negative levels share the step of level 0, and levels above 3 that of level
// 3.
int QualityController::ShaderLODFor(int level) {
    if (level <= 0) return 150;
    if (level == 1) return 200;
    if (level == 2) return 250;
    return 300;
}

// Levels 2 and up take 50 fixed steps a second, lower ones 30.
float QualityController::FixedTimeStepFor(int level) { return level > 1 ? 0.02f : 1.0f / 30.0f; }

void QualityController::ResolutionFor(int level, int nativeWidth, int nativeHeight, int& width, int& height) {
    width = nativeWidth;
    height = nativeHeight;
    // Both sides lose a quarter: 1920 x 1080 becomes 1440 x 810.
    if (level < 2) {
        width = RoundHalfEven(nativeWidth * 0.75);
        height = RoundHalfEven(nativeHeight * 0.75);
    } else if (level == 2 && nativeHeight > 800) {
        // The width follows the native aspect ratio: 1920 x 1080 gives 1920 * 720 / 1080 = 1280.
        // At level 2 a height of 800 or less keeps the native size, as does any level from 3 up.
        width = RoundHalfEven(static_cast<double>(nativeWidth) * 720.0 / nativeHeight);
        height = 720;
    }
}

void QualityController::UpdateShaderLOD() {
    Engine::Shader::globalMaximumLOD(ShaderLODFor(Engine::QualitySettings::GetQualityLevel()));
}

void QualityController::UpdateTimeDelta() {
    Engine::Time::fixedDeltaTime(FixedTimeStepFor(Engine::QualitySettings::GetQualityLevel()));
}

void QualityController::UpdateResolution() {
    if (Engine::Application::platform() != Engine::RuntimePlatform::Android) return;
    int w = 0, h = 0;
    // Scaling from the recorded size keeps repeated changes from compounding: going from level 1
    // back to 3 restores the full native size.
    ResolutionFor(Engine::QualitySettings::GetQualityLevel(), _nativeScreenWidth, _nativeScreenHeight, w, h);
    DebugUtils::Log("New screen res: ", w, "x", h);
    Engine::Screen::SetResolution(w, h);
}

void QualityController::UpdateCustomSettings() {
    // An empty table leaves the record unset rather than reading past it.
    if (_customSettings.empty()) {
        _current.reset();
        return;
    }
    const int last = static_cast<int>(_customSettings.size()) - 1;
    // A level beyond the table uses its last entry: level 5 with four entries reads index 3.
    const int index = std::clamp(Engine::QualitySettings::GetQualityLevel(), 0, last);
    // This is a copy, so later edits to the table show only after the next update.
    _current = _customSettings[static_cast<std::size_t>(index)];
}

void QualityController::NotifyQualitySettingsChanged() {
    Engine::SceneObject::SendMessageToAll(Engine::Msg<"OnQualitySettingsChanged">, {},
                                          Engine::SendMessageOptions::DontRequireReceiver);
}

const Engine::TypeInfo& QualityController::CustomSettings::Type() {
    static const auto info = Engine::TypeInfo::Define<CustomSettings>("QualityController::CustomSettings")
                                 .Field("drawDistance", &CustomSettings::drawDistance)
                                 .Field("enableFog", &CustomSettings::enableFog);
    return info;
}

void QualityController::ForgetNativeScreen() {
    // Clearing the flag is what lets the next controller's Awake measure again; until then both
    // sides read 0.
    _nativeScreenRecorded = false;
    _nativeScreenWidth = 0;
    _nativeScreenHeight = 0;
}

const Engine::TypeInfo& QualityController::Type() {
    static const auto info = Engine::TypeInfo::Define<QualityController, Engine::Behaviour>("QualityController")
                                 .Field("_customSettings", &QualityController::_customSettings);
    return info;
}
