// The quality table, fog, device facts, light maps and culling direction.
#include "engine/rendering/GraphicsSettings.h"

#include <algorithm>

namespace Engine {

namespace {

// The initialisers here are also the reset state, since ResetGraphicsSettings assigns a newly
// built Settings; a field added with an initialiser is reset along with the rest.
struct Settings {
    std::vector<std::string> qualityNames{"Low", "Medium", "High", "Ultra"};
    // An index into qualityNames, so 2 is "High" in the default table. Both setters that touch it
    // keep it from 0 to size - 1.
    int qualityLevel = 2;  // the level the game's default setting picks
    int pixelLightCount = 4;
    bool fog = false;
    float fogDensity = 0.01f;
    Color ambientLight{0.2f, 0.2f, 0.2f, 1};
    bool supportsImageEffects = true;
    bool supportsRenderTextures = true;
    int deviceId = 0;
    std::string deviceName = "Headless Renderer";
    int vendorId = 0;
    std::string vendor = "None";
    int lightmapCount = 0;
    bool invertCulling = false;
};

// The one instance behind every accessor below, built on the first call, so it is ready even when
// another file's static initialiser asks for it.
Settings& S() {
    static Settings settings;
    return settings;
}

}  // namespace

const std::vector<std::string>& QualitySettings::names() { return S().qualityNames; }
void QualitySettings::names(std::vector<std::string> value) {
    // Must come before the clamp: with an empty table the upper bound would be -1, below the lower
    // one, which std::clamp does not allow.
    if (value.empty()) value.emplace_back("Default");  // a project always has one level
    S().qualityNames = std::move(value);
    // A shorter table pulls the level down to its last entry: level 2 with two names becomes 1. A
    // longer table leaves the index alone.
    S().qualityLevel = std::clamp(S().qualityLevel, 0, static_cast<int>(S().qualityNames.size()) - 1);
}
int QualitySettings::GetQualityLevel() { return S().qualityLevel; }
void QualitySettings::SetQualityLevel(int index, bool) {
    // With four names, -1 gives 0 and 9 gives 3. The flag does not alter the result.
    S().qualityLevel = std::clamp(index, 0, static_cast<int>(S().qualityNames.size()) - 1);
}
int QualitySettings::pixelLightCount() { return S().pixelLightCount; }
void QualitySettings::pixelLightCount(int value) { S().pixelLightCount = std::max(value, 0); }

bool RenderSettings::fog() { return S().fog; }
void RenderSettings::fog(bool value) { S().fog = value; }
float RenderSettings::fogDensity() { return S().fogDensity; }
void RenderSettings::fogDensity(float value) { S().fogDensity = value; }
Color RenderSettings::ambientLight() { return S().ambientLight; }
void RenderSettings::ambientLight(const Color& value) { S().ambientLight = value; }

bool SystemInfo::supportsImageEffects() { return S().supportsImageEffects; }
void SystemInfo::supportsImageEffects(bool value) { S().supportsImageEffects = value; }
bool SystemInfo::supportsRenderTextures() { return S().supportsRenderTextures; }
void SystemInfo::supportsRenderTextures(bool value) { S().supportsRenderTextures = value; }
int SystemInfo::graphicsDeviceID() { return S().deviceId; }
// Returned as a copy, so a caller's string outlasts a later SetGraphicsDevice or reset.
std::string SystemInfo::graphicsDeviceName() { return S().deviceName; }
int SystemInfo::graphicsDeviceVendorID() { return S().vendorId; }
std::string SystemInfo::graphicsDeviceVendor() { return S().vendor; }
void SystemInfo::SetGraphicsDevice(int id, std::string name, int vendorId, std::string vendor) {
    S().deviceId = id;
    S().deviceName = std::move(name);
    S().vendorId = vendorId;
    S().vendor = std::move(vendor);
}

int LightmapSettings::lightmapCount() { return S().lightmapCount; }
void LightmapSettings::lightmapCount(int value) { S().lightmapCount = std::max(value, 0); }

bool GL::invertCulling() { return S().invertCulling; }
void GL::invertCulling(bool value) { S().invertCulling = value; }

// Assigns into the same object, so a reference got from names() stays bound but then shows the
// default table; references to its individual strings do not survive.
void ResetGraphicsSettings() { S() = Settings{}; }

}  // namespace Engine
