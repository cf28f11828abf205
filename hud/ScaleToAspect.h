// ScaleToAspect: stretches pieces laid out for a 16:9 screen to the screen's own aspect ratio.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {
class Transform;
class TypeInfo;
}  // namespace Engine

class ScaleToAspect : public Engine::Behaviour {
public:
    std::vector<Engine::Ref<Engine::Transform>> transforms;    // x scale set to the factor
    std::vector<Engine::Ref<Engine::Transform>> XYtransforms;  // grown in x and y on screens wider than 16:9

    // The screen's aspect ratio over 16:9.
    static float AspectFactor();

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
};
