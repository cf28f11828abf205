// TMXImporterRules: the level-building tool's rule set that picks, for each cell of a tile map, the templates to
// place and their rotation, by matching each rule's requirements against the names of the tiles around the cell.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/core/Ref.h"

namespace Engine {
class EnumInfo;
class SceneObject;
class TypeInfo;
}  // namespace Engine

class TMXImporterRules : public Engine::DataAsset {
public:
    // The tool's map: the names of the tiles at a cell, possibly none.
    using MapFunction = std::function<std::vector<std::string>(int x, int y)>;

    struct Requirement {
        int offsetX = 0;
        int offsetY = 0;
        std::vector<int> requiredTileValues;  // for the tool; the matcher reads names only
        std::vector<std::string> requiredTiles;

        static const Engine::TypeInfo& Type();
    };

    struct Rule {
        enum class RotationType : std::int32_t {
            NoRotation = 0,
            RotateAll = 1,
            RotateTwice = 2,
            RotateAndFlip = 3,
            RotateRuleOnly = 4,
        };

        std::string ruleName = "Rule";
        RotationType rotationRule = RotationType::NoRotation;
        int priority = 0;
        std::vector<Requirement> requirements;
        std::vector<Engine::Ref<Engine::SceneObject>> tileTemplates;

        // Whether every requirement holds at the cell with the rule turned `rotation` quarter turns (0..3) and,
        // with `flip`, mirrored.
        bool IsMatching(const MapFunction& fn, int x, int y, int rotation, bool placeOnEdges, bool flip) const;
        // The offset turned by `direction` quarter turns: 1 gives (y, -x), 2 (-x, -y), 3 (-y, x), others leave it.
        static void TransformOffset(int x, int y, int& outX, int& outY, int direction);

        static const Engine::TypeInfo& Type();
    };

    int scaleMultiplier = 1;
    bool placeOnEdges = true;
    std::vector<Rule> rules;

    // The first rule that matches the cell, tried by priority, highest first; null when none does. `rotation` gets
    // the rule's turn in degrees (0 when nothing matches).
    const Rule* GetMatchingRule(const MapFunction& fn, int x, int y, float& rotation);
    // The matching rule's templates, or none.
    std::vector<Engine::Ref<Engine::SceneObject>> GetMatchingTiles(const MapFunction& fn, int x, int y,
                                                                   float& rotation);

    static const Engine::TypeInfo& Type();
};

Engine::EnumInfo DescribeEnum(TMXImporterRules::Rule::RotationType);
