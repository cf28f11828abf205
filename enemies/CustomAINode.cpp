// The hand-placed node marker's registration and its look-up of its node.
#include "enemies/CustomAINode.h"

#include "enemies/AINodeMap.h"
#include "engine/core/TypeInfo.h"

const Engine::TypeInfo& CustomAINode::Type() {
    static const auto info = Engine::TypeInfo::Define<CustomAINode, Engine::Behaviour>("CustomAINode")
                                 .Field("aiNodeIndex", &CustomAINode::aiNodeIndex);
    return info;
}

std::shared_ptr<AINode> CustomAINode::aiNode() const {
    const AINodeMap* map = AINodeMap::instance();
    return map ? map->GetNode(aiNodeIndex) : nullptr;
}
