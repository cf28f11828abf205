// AT_Blend spreads its child slots evenly along one control variable and cross-fades the two around its value;
// AT_AdditiveBlend gives every child full weight, for a base clip with additive clips on top.
#pragma once

#include "animation/AT_ContainerNode.h"

class ControlVariable;

class AT_Blend : public AT_ContainerNode {
public:
    AT_Blend();

    float m_controlVariableValue = 0;  // the blend position, 0..1 after each update
    Engine::Ref<ControlVariable> m_controlVariable;

    void UpdateAnimation(float timeDelta) override;

    static const Engine::TypeInfo& Type();
};

class AT_AdditiveBlend : public AT_ContainerNode {
public:
    AT_AdditiveBlend();

    void UpdateAnimation(float timeDelta) override;

    static const Engine::TypeInfo& Type();
};
