// The tile-map tool's settings components.
#include "debug/TMXImportConfig.h"

#include "debug/TMXImporterRules.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

// Describes the tile-map tool's settings types to the engine, pairing each field's name with its
// member pointer. Each descriptor is a function-local static, built on the first call and returned
// by reference from then on. No tile or rule is processed here.
const Engine::TypeInfo& TilemapBehaviour::Type() {
    static const auto info = Engine::TypeInfo::Define<TilemapBehaviour, Engine::Behaviour>("TilemapBehaviour")
                                 .Field("_width", &TilemapBehaviour::_width)
                                 .Field("_length", &TilemapBehaviour::_length)
                                 .Field("_tileWidth", &TilemapBehaviour::_tileWidth)
                                 .Field("_tileLength", &TilemapBehaviour::_tileLength)
                                 .Field("_renderersEnabled", &TilemapBehaviour::_renderersEnabled)
                                 .Field("_tiles", &TilemapBehaviour::_tiles)
                                 .Field("_templatePalette", &TilemapBehaviour::_templatePalette);
    return info;
}

// Names no base class, unlike the two components, because a ConfigItem is a plain record stored by
// value in configItems.
const Engine::TypeInfo& TMXImportConfig::ConfigItem::Type() {
    static const auto info = Engine::TypeInfo::Define<ConfigItem>("TMXImportConfig::ConfigItem")
                                 .Field("target", &ConfigItem::target)
                                 .Field("rules", &ConfigItem::rules);
    return info;
}

// Lists only the vector; a member added to ConfigItem needs its Field entry in that record's
// descriptor, not in this one.
const Engine::TypeInfo& TMXImportConfig::Type() {
    static const auto info = Engine::TypeInfo::Define<TMXImportConfig, Engine::Behaviour>("TMXImportConfig")
                                 .Field("configItems", &TMXImportConfig::configItems);
    return info;
}
