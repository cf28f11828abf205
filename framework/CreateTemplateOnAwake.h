// CreateTemplateOnAwake: makes a copy of a template as a child of its own object when it wakes.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

class CreateTemplateOnAwake : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type();

    Engine::Ref<Engine::SceneObject> _templateToCreate;

protected:
    // The copy keeps its world rotation and sits at the own object's origin with a scale of one.
    void Awake() override;
};
