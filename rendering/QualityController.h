// QualityController: picks the engine's quality level from the player's stored setting and applies what hangs on
// it: the global shader level of detail, the fixed time step, the screen resolution on Android and the level's draw
// distance and fog record.
#pragma once

#include <optional>
#include <vector>

#include "framework/SingletonBehaviour.h"

namespace Engine {
class TypeInfo;
}

class QualityController : public SingletonBehaviour<QualityController> {
public:
    struct CustomSettings {
        float drawDistance = 200;  // far clip of the player cameras, world units
        bool enableFog = true;

        static const Engine::TypeInfo& Type();
    };

    // One entry per quality level, index = level; set in the scene.
    std::vector<CustomSettings> _customSettings;

    // The current level's record; unset while the table is empty (readers then leave draw distance and fog alone).
    const std::optional<CustomSettings>& customSettings() const { return _current; }

    // The device's screen sides (larger first) as the run's first controller found them when it woke.
    static int nativeScreenWidth() { return _nativeScreenWidth; }
    static int nativeScreenHeight() { return _nativeScreenHeight; }
    // A new engine is a new run: its first controller records the screen again.
    static void ForgetNativeScreen();

    // Re-picks the level; only when it changed, applies the updates and tells every object.
    void SetToDefaultQuality(int qualityOffset);
    // An explicit level; the same updates and notice unless it is the current one.
    void SetQuality(int qualityLevel);
    // Picks and sets the level; true when it changed.
    bool FindBestQualityLevel(int qualityOffset);
    void UpdateShaderLOD();
    void UpdateTimeDelta();
    void UpdateResolution();
    void UpdateCustomSettings();
    void NotifyQualitySettingsChanged();

    // The tables the level selects from.
    static int ShaderLODFor(int level);
    static float FixedTimeStepFor(int level);
    // The screen size for a level on a native screen (larger side first); halves round to even.
    static void ResolutionFor(int level, int nativeWidth, int nativeHeight, int& width, int& height);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;

private:
    void ApplyAll();

    std::optional<CustomSettings> _current;
    static inline int _nativeScreenWidth = 0;
    static inline int _nativeScreenHeight = 0;
    static inline bool _nativeScreenRecorded = false;
};
