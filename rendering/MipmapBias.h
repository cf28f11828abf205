// MipmapBias: sets the mip-map bias of its renderer's shared main texture when it starts (every user of the
// texture sees it).
#pragma once

#include "engine/core/Behaviour.h"

class MipmapBias : public Engine::Behaviour {
public:
    float _mipmapBias = 0;

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
};
