// DataAssetSingleton: base of read-only data assets loaded on first use from the resources under their type's name.
#pragma once

#include "engine/core/DataAsset.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "framework/DebugUtils.h"

template <class T>
class DataAssetSingleton : public Engine::DataAsset {
public:
    // The asset at the path named after T's registered type, or null when it is missing or not a T; a missing one
    // is looked for, and reported, again on every read. Once loaded it stays loaded for the engine's run, purges of
    // unused assets included.
    static T* instance() {
        if (T* loaded = _instance.get()) return loaded;
        const auto& name = T::Type().name();
        _instance = Engine::Resources::Load<T>(name);
        if (!_instance) DebugUtils::LogError("Error getting the ", name, " resource");
        Engine::Resources::Keep(_instance.get());
        return _instance.get();
    }

private:
    static inline Engine::Ref<T> _instance;
};
