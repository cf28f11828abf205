// The navigation node's registration: its fields in the order the level stores them.
#include "enemies/AINode.h"

#include "engine/core/TypeInfo.h"

// Registers a node's fields by name; the info is built on the first call and reused. The occupant
// count is registered beside the baked fields although it is run-time state, and AINodeMap::Awake
// sets it to 0 after loading.
const Engine::TypeInfo& AINode::Type() {
    static const auto info = Engine::TypeInfo::Define<AINode>("AINode")
                                 .Field("index", &AINode::index)
                                 .Field("position", &AINode::position)
                                 .Field("numOccupants", &AINode::numOccupants)
                                 .Field("visibleNodes", &AINode::visibleNodes)
                                 .Field("neighbours", &AINode::neighbours)
                                 .Field("samplePositions", &AINode::samplePositions)
                                 .Field("closed", &AINode::closed)
                                 .Field("highCeiling", &AINode::highCeiling);
    return info;
}
