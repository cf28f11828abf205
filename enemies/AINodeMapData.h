// AINodeMapData: the navigation grid's nodes as a JSON text of their own, for tests and benchmarks that build grids.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "enemies/AINodeMap.h"


// A level reads its grid through the scene loader (the map's fields in its scene file, written by the runner's
// bake job); this text is what tests and benchmarks use to set up a grid without colliders.
//
// The text is one object with the map's stored fields under their registered names: "_width", "_length",
// "_spacing", "_origin" ({"x","y","z"}; absent: the world origin) and "_nodes", each node with "index", "position" ({"x","y","z"}), "visibleNodes", "neighbours",
// "samplePositions", "closed" and "highCeiling". Occupant counts are run-time state and are not written.
//
// A level file is outside input: reading checks the text's syntax, every size, count and index (sides of 1 to
// AINodeMap::MaxSide cells, grid indices inside the lattice and hand-placed ones from -2 down, no index twice,
// list entries naming nodes of the file, visible lists naming only grid nodes other than the node itself) and
// every number, and refuses the whole grid at the first fault, leaving the map as it was.
class AINodeMapData {
public:
    static constexpr std::size_t MaxTextBytes = std::size_t{64} << 20;
    static constexpr int MaxHandPlacedNodes = AINodeMap::MaxHandPlacedNodes;
    static constexpr int MaxSamplePositions = static_cast<int>(AINodeMap::MaxSamplePositions);
    static constexpr int MaxDepth = 16;  // nesting of arrays and objects, unknown members included

    static std::string ToJson(const AINodeMap& map);
    // False, with one error logged naming `where`, when the text is refused.
    static bool FromJson(std::string_view text, AINodeMap& map, std::string_view where = "navigation grid");
};
