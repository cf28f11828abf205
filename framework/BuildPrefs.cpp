// The build settings' getters over the current configuration.
#include "framework/BuildPrefs.h"

#include "engine/core/TypeInfo.h"

// The name registered here is also the resource path: instance() loads the asset by Type().name(),
// so changing the text changes which asset is found.
const Engine::TypeInfo& BuildPrefs::Type() {
    static const auto info = Engine::TypeInfo::Define<BuildPrefs, Engine::DataAsset>("BuildPrefs")
                                 .Field("_currentConfig", &BuildPrefs::_currentConfig);
    return info;
}

// Folds two cases, no asset and an asset with no configuration set, into one null, so each getter
// needs a single test.
const BuildConfig* BuildPrefs::currentConfig() {
    const BuildPrefs* prefs = instance();
    return prefs ? prefs->_currentConfig.get() : nullptr;
}

std::string BuildPrefs::configName() {
    const BuildConfig* config = currentConfig();
    return config ? config->name() : std::string();
}

// False may mean an absent key or no configuration at all; the result does not tell them apart.
bool BuildPrefs::HasKey(std::string_view key) {
    const BuildConfig* config = currentConfig();
    return config && config->HasKey(key);
}

bool BuildPrefs::GetBool(std::string_view key, bool defaultValue) {
    const BuildConfig* config = currentConfig();
    return config ? config->GetBool(key, defaultValue) : defaultValue;
}

int BuildPrefs::GetInt(std::string_view key, int defaultValue) {
    const BuildConfig* config = currentConfig();
    return config ? config->GetInt(key, defaultValue) : defaultValue;
}

float BuildPrefs::GetFloat(std::string_view key, float defaultValue) {
    const BuildConfig* config = currentConfig();
    return config ? config->GetFloat(key, defaultValue) : defaultValue;
}

std::string BuildPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    const BuildConfig* config = currentConfig();
    // Copies the default's characters into a string of its own, so the result outlives the text
    // the caller's view points at.
    return config ? config->GetString(key, defaultValue) : std::string(defaultValue);
}
