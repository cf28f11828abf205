// The tile-map rule matcher.
#include "debug/TMXImporterRules.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EnumInfo.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

using RotationType = TMXImporterRules::Rule::RotationType;

// Finds the templates to place on a map cell and the turn to give them. GetMatchingTiles asks
// GetMatchingRule, which sorts the rules by priority and tries each in its permitted turns;
// IsMatching tests one turn by moving the requirements' offsets with TransformOffset and asking
// the caller's map function for the tiles there. The first fit ends the search. The remaining
// functions describe the types, and this enum, to the engine by name.
Engine::EnumInfo DescribeEnum(RotationType) {
    return Engine::EnumInfo::Define<RotationType>("TMXImporterRules::Rule::RotationType")
        .Value("NoRotation", RotationType::NoRotation)
        .Value("RotateAll", RotationType::RotateAll)
        .Value("RotateTwice", RotationType::RotateTwice)
        .Value("RotateAndFlip", RotationType::RotateAndFlip)
        .Value("RotateRuleOnly", RotationType::RotateRuleOnly);
}

// Offset (1, 0) becomes (0, -1), (-1, 0) and (0, 1) for directions 1, 2 and 3. The inputs are
// taken by value, so writing outX first cannot spoil the value used for outY.
void TMXImporterRules::Rule::TransformOffset(int x, int y, int& outX, int& outY, int direction) {
    switch (direction) {
        case 1: outX = y, outY = -x; break;
        case 2: outX = -x, outY = -y; break;
        case 3: outX = -y, outY = x; break;
        default: outX = x, outY = y; break;
    }
}

// All requirements must hold, but one name out of a requirement's requiredTiles is enough. A rule
// without requirements therefore matches every cell, while a requirement that lists no names never
// holds and blocks its rule.
bool TMXImporterRules::Rule::IsMatching(const MapFunction& fn, int x, int y, int rotation, bool placeOnEdges,
                                        bool flip) const {
    for (const Requirement& requirement : requirements) {
        int X = 0, Y = 0;
        TransformOffset(requirement.offsetX, requirement.offsetY, X, Y, rotation);
        // The mirror is applied after the turn, and its axis depends on the turn. Offset (1, 2) at
        // rotation 2 is (-1, -2) and flips to (1, -2); at rotation 3 it is (-2, 1) and flips to
        // (-2, -1).
        if (flip) {
            if (rotation == 2)
                X = -X;
            else
                Y = -Y;
        }
        // Edge cells sit half a cell over; the coordinates are rounded in floats, halves to the even cell.
        float cx = 0, cy = 0;
        // Offsets count half cells here. For x = 3, an offset of -1 gives 3 and an offset of 1
        // gives 4, the cells on either side of the edge. An offset of 0 gives 3.5, which rounds to
        // 4, whereas x = 4 gives 4.5, which also rounds to 4.
        if (placeOnEdges) {
            cx = static_cast<float>(x) + static_cast<float>(X) * 0.5f + 0.5f;
            cy = static_cast<float>(y) + static_cast<float>(Y) * 0.5f + 0.5f;
        } else {
            cx = static_cast<float>(x + X);
            cy = static_cast<float>(y + Y);
        }
        // Calling an empty std::function would throw, so a missing map counts as a cell without
        // tiles.
        const std::vector<std::string> tiles =
            fn ? fn(static_cast<int>(std::nearbyint(cx)), static_cast<int>(std::nearbyint(cy)))
               : std::vector<std::string>{};
        const bool holds = std::any_of(requirement.requiredTiles.begin(), requirement.requiredTiles.end(),
                                       [&](const std::string& wanted) {
                                           return std::find(tiles.begin(), tiles.end(), wanted) != tiles.end();
                                       });
        if (!holds) return false;
    }
    return true;
}

// Not const, because the search sorts the rules vector in place. The returned pointer points into
// that vector, so it must not be kept once rules are added, removed or reordered.
const TMXImporterRules::Rule* TMXImporterRules::GetMatchingRule(const MapFunction& fn, int x, int y,
                                                                float& rotation) {
    // Set up front, so a caller does not read a stale turn when no rule matches.
    rotation = 0;
    // Stable, so rules of equal priority keep the asset's order from one cell to the next.
    std::stable_sort(rules.begin(), rules.end(), [](const Rule& a, const Rule& b) { return a.priority > b.priority; });
    for (const Rule& rule : rules) {
        // The number of quarter turns to try. RotateTwice covers 0 and 90 degrees, not 0 and 180.
        // The starting 1 also serves a value outside the enum.
        int variants = 1;
        switch (rule.rotationRule) {
            case RotationType::NoRotation: variants = 1; break;
            case RotationType::RotateTwice: variants = 2; break;
            case RotationType::RotateAll:
            case RotationType::RotateAndFlip:
            case RotationType::RotateRuleOnly: variants = 4; break;
        }
        // Smaller turns come first, so a pattern that fits in several turns reports the smallest.
        for (int r = 0; r < variants; ++r) {
            // RotateAndFlip tries turns 0 and 1 plain, and turns 2 and 3 mirrored.
            const bool flip = r > 1 && rule.rotationRule == RotationType::RotateAndFlip;
            if (!rule.IsMatching(fn, x, y, r, placeOnEdges, flip)) continue;
            // With RotateRuleOnly the pattern turns but the templates do not: a match at r = 3
            // reports 0, where RotateAll reports 270. A mirrored match reports just its turn, 180
            // or 270.
            rotation = rule.rotationRule == RotationType::RotateRuleOnly ? 0.0f : static_cast<float>(r) * 90.0f;
            return &rule;
        }
    }
    return nullptr;
}

std::vector<Engine::Ref<Engine::SceneObject>> TMXImporterRules::GetMatchingTiles(const MapFunction& fn, int x, int y,
                                                                                 float& rotation) {
    const Rule* rule = GetMatchingRule(fn, x, y, rotation);
    // Returns a copy of the list. It is empty both when no rule matches and when the matching rule
    // has no templates; GetMatchingRule tells the two apart.
    return rule ? rule->tileTemplates : std::vector<Engine::Ref<Engine::SceneObject>>{};
}

const Engine::TypeInfo& TMXImporterRules::Requirement::Type() {
    static const auto info = Engine::TypeInfo::Define<Requirement>("TMXImporterRules::Requirement")
                                 .Field("offsetX", &Requirement::offsetX)
                                 .Field("offsetY", &Requirement::offsetY)
                                 .Field("requiredTileValues", &Requirement::requiredTileValues)
                                 .Field("requiredTiles", &Requirement::requiredTiles);
    return info;
}

// Registers RotationType along with the fields, since rotationRule is of that type.
const Engine::TypeInfo& TMXImporterRules::Rule::Type() {
    static const auto info = Engine::TypeInfo::Define<Rule>("TMXImporterRules::Rule")
                                 .Field("ruleName", &Rule::ruleName)
                                 .Field("rotationRule", &Rule::rotationRule)
                                 .Field("priority", &Rule::priority)
                                 .Field("requirements", &Rule::requirements)
                                 .Field("tileTemplates", &Rule::tileTemplates)
                                 .Enum<RotationType>();
    return info;
}

const Engine::TypeInfo& TMXImporterRules::Type() {
    static const auto info = Engine::TypeInfo::Define<TMXImporterRules, Engine::DataAsset>("TMXImporterRules")
                                 .Field("scaleMultiplier", &TMXImporterRules::scaleMultiplier)
                                 .Field("placeOnEdges", &TMXImporterRules::placeOnEdges)
                                 .Field("rules", &TMXImporterRules::rules);
    return info;
}
