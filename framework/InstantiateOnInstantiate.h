// InstantiateOnInstantiate: hands out further pooled objects at its own pose whenever its object is handed out.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

class InstantiateOnInstantiate : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type();

    std::vector<Engine::Ref<Engine::SceneObject>> _objectsToInstantiate;  // templates, handed out in this order

private:
    void OnPoolInstantiate();
};
