// CustomAINode: a marker a level designer places to add one hand-placed node to the navigation grid.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

struct AINode;

class CustomAINode : public Engine::Behaviour {
public:
    std::int32_t aiNodeIndex = -1;  // the node the last bake made for this marker; -1 until then

    // The map's node of that index; none without a map, before a bake, or for an index the map does not hold.
    std::shared_ptr<AINode> aiNode() const;

    static const Engine::TypeInfo& Type();
};
