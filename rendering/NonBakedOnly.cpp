// The light-map check made when the component starts.
#include "rendering/NonBakedOnly.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/GraphicsSettings.h"

// Destroys its own scene object at start when the light-map count is above zero; with a count of 0
// the object simply stays.
void NonBakedOnly::Start() {
    if (Engine::LightmapSettings::lightmapCount() > 0) Engine::Object::Destroy(sceneObject());
}

const Engine::TypeInfo& NonBakedOnly::Type() {
    static const auto info = Engine::TypeInfo::Define<NonBakedOnly, Engine::Behaviour>("NonBakedOnly");
    return info;
}
