// The device and project settings the effects read and write: the quality table and level, scene fog, the device's
// abilities and names, baked light maps and the culling direction. All settable, and fresh with every engine.
#pragma once

#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace Engine {

class QualitySettings {
public:
    // The project's table of quality levels, lowest first; index = level.
    static const std::vector<std::string>& names();
    static void names(std::vector<std::string> value);
    static int GetQualityLevel();
    // Clamped into the table; applyExpensiveChanges is the platform's flag for device-wide changes.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    // Per-pixel lights the renderer uses.
    static int pixelLightCount();
    static void pixelLightCount(int value);
};

class RenderSettings {
public:
    static bool fog();
    static void fog(bool value);
    static float fogDensity();
    static void fogDensity(float value);
    // The scene's flat ambient light, added to what light probes give.
    static Color ambientLight();
    static void ambientLight(const Color& value);
};

class SystemInfo {
public:
    static bool supportsImageEffects();
    static void supportsImageEffects(bool value);
    static bool supportsRenderTextures();
    static void supportsRenderTextures(bool value);
    static int graphicsDeviceID();
    static std::string graphicsDeviceName();
    static int graphicsDeviceVendorID();
    static std::string graphicsDeviceVendor();
    static void SetGraphicsDevice(int id, std::string name, int vendorId, std::string vendor);
};

class LightmapSettings {
public:
    // The active scene's baked light maps.
    static int lightmapCount();
    static void lightmapCount(int value);
};

class GL {
public:
    // Whether back faces are drawn instead of front faces (mirror renders).
    static bool invertCulling();
    static void invertCulling(bool value);
};

void ResetGraphicsSettings();

}  // namespace Engine
