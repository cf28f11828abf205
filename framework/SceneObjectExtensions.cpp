// Setting a layer over a whole subtree.
#include "framework/SceneObjectExtensions.h"

void SceneObjectExtensions::SetLayerRecursively(Engine::SceneObject* go, int layer) {
    if (!go) return;
    go->layer(layer);
    for (const Engine::Transform* child : go->transform()->children())
        SetLayerRecursively(child->sceneObject(), layer);
}
