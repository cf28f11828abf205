// TMXImportConfig and TilemapBehaviour: the level-building tool's pairing of imported tile maps with the rule sets
// applied to them, and one imported map's settings. The running game never reads them.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {
class SceneObject;
class TypeInfo;
}  // namespace Engine

class TMXImporterRules;

class TilemapBehaviour : public Engine::Behaviour {
public:
    int _width = 10;
    int _length = 10;
    float _tileWidth = 1;
    float _tileLength = 1;
    bool _renderersEnabled = true;
    std::vector<Engine::Ref<Engine::SceneObject>> _tiles;
    std::vector<Engine::Ref<Engine::SceneObject>> _templatePalette;

    static const Engine::TypeInfo& Type();
};

class TMXImportConfig : public Engine::Behaviour {
public:
    struct ConfigItem {
        Engine::Ref<TilemapBehaviour> target;
        Engine::Ref<TMXImporterRules> rules;

        static const Engine::TypeInfo& Type();
    };

    std::vector<ConfigItem> configItems;

    static const Engine::TypeInfo& Type();
};
