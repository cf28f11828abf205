// GameSetting: one named setting in the preference store, with a default and a cached copy of the stored value.
#pragma once

#include <string>
#include <utility>

#include "engine/core/PlayerPrefs.h"

namespace Framework {

// Each kind fixes how its value is stored. Writes go to the store without a flush; the store writes them to disk
// at its own time. Reading the setting gives the cached value: the store is read once, when the setting is made.
template <class T>
class GameSetting {
public:
    virtual ~GameSetting() = default;

    void Set(T newValue) {
        _cachedValue = newValue;
        SetPlayerPref(std::move(newValue));
    }
    void Reset() { Set(_defaultValue); }

    operator T() const { return _cachedValue; }
    const T& defaultValue() const { return _defaultValue; }

    // The cached value as text, in the invariant form.
    virtual std::string ToString() const = 0;

protected:
    GameSetting(std::string key, T defaultValue) : _key(std::move(key)), _defaultValue(std::move(defaultValue)) {}
    GameSetting(const GameSetting&) = default;
    GameSetting& operator=(const GameSetting&) = default;

    // The second half of making a setting, which each kind's constructor runs once the kind is whole (a base's
    // constructor cannot reach the kind's store operations): a key the store lacks gets the default written, else
    // the stored value is cached.
    void Load() {
        if (!Engine::PlayerPrefs::HasKey(_key)) {
            _cachedValue = _defaultValue;
            Set(_defaultValue);
        } else {
            _cachedValue = GetPlayerPref();
        }
    }

    virtual void SetPlayerPref(T newValue) = 0;
    virtual T GetPlayerPref() = 0;

    std::string _key;
    T _defaultValue;
    T _cachedValue{};
};

}  // namespace Framework
