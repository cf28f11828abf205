// The component census: a count per registered type, bumped as components attach to scene objects.
#include "engine/core/Census.h"

#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

namespace Engine::Census {
namespace {

std::unordered_map<const TypeInfo*, std::uint64_t>& Table() {
    static std::unordered_map<const TypeInfo*, std::uint64_t> table;
    return table;
}

}  // namespace

void Count(const Component& component) {
    const SceneObject* owner = component.sceneObject();
    if (!owner || owner->isTemplate()) return;
    if (const TypeInfo* type = component.typeInfo()) ++Table()[type];
}

std::uint64_t Created(const TypeInfo& type) {
    const auto it = Table().find(&type);
    return it == Table().end() ? 0 : it->second;
}

std::vector<std::pair<const TypeInfo*, std::uint64_t>> Counts() { return {Table().begin(), Table().end()}; }

void Reset() { Table().clear(); }

}  // namespace Engine::Census
