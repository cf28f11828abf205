// BuildPrefs: the settings of the running build, read by key from the configuration its data asset points to.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "framework/BuildConfig.h"
#include "framework/DataAssetSingleton.h"

namespace Engine {
class TypeInfo;
}

// Every getter gives the caller's default when no configuration is loaded (the asset is missing, or points to
// none) and when the configuration lacks the key, so a build whose configuration leaves a key out behaves as the
// caller expects ("engineNetworkCompatibilityVersion" reads "1.1", not empty text).
class BuildPrefs : public DataAssetSingleton<BuildPrefs> {
public:
    // The configuration's name; empty when none is loaded.
    static std::string configName();
    static bool HasKey(std::string_view key);
    static bool GetBool(std::string_view key, bool defaultValue = false);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");

    static const Engine::TypeInfo& Type();

private:
    static const BuildConfig* currentConfig();

    Engine::Ref<BuildConfig> _currentConfig;
};
