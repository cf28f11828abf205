// The registration tables of the core's own object types; the areas register theirs from the start-up list.
#include "engine/core/EngineTypes.h"

#include "engine/core/Behaviour.h"
#include "engine/core/DataAsset.h"
#include "engine/core/EngineArea.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TextAsset.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

void RegisterTypes() {
    RegisterType<Component>();
    RegisterType<Behaviour>();
    RegisterType<Transform>();
    RegisterType<SceneObject>();
    RegisterType<DataAsset>();
    RegisterType<TextAsset>();
    for (const EngineArea& area : EngineAreas())
        if (area.registerTypes) area.registerTypes();
}

}  // namespace Engine
