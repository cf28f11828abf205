// Blends along a control variable and additive blends.
//
// With n slots at the positions 0, 1/(n-1), ... 1, a position v falls between slot d and slot d+1 with
// q = v (n-1), d = min(floor(q), n-2) and f = q - d: slot d gets 1-f and slot d+1 gets f. Working in whole slot
// units keeps an exact child position (v = 1 among them) on its child, which a float modulo of v by the spacing
// loses. One slot alone gets 1 - v.
#include "animation/AT_Blend.h"

#include <algorithm>
#include <cmath>

#include "animation/ControlVariable.h"
#include "engine/core/TypeInfo.h"

const Engine::TypeInfo& AT_Blend::Type() {
    static const auto info = Engine::TypeInfo::Define<AT_Blend, AT_ContainerNode>("AT_Blend")
                                 .Field("m_controlVariableValue", &AT_Blend::m_controlVariableValue)
                                 .Field("m_controlVariable", &AT_Blend::m_controlVariable);
    return info;
}

const Engine::TypeInfo& AT_AdditiveBlend::Type() {
    static const auto info = Engine::TypeInfo::Define<AT_AdditiveBlend, AT_ContainerNode>("AT_AdditiveBlend");
    return info;
}

AT_Blend::AT_Blend() {
    NodeType = AT_NodeType::kBlend;
    m_children.resize(2);
    m_expandable = false;
}

AT_AdditiveBlend::AT_AdditiveBlend() {
    NodeType = AT_NodeType::kAdditiveBlend;
    m_children.resize(2);
    m_expandable = false;
}

void AT_Blend::UpdateAnimation(float timeDelta) {
    AT_ContainerNode::UpdateAnimation(timeDelta);
    if (const ControlVariable* variable = m_controlVariable.get()) m_controlVariableValue = variable->NormalizedValue();
    const float v = std::isnan(m_controlVariableValue) ? 0.0f : Engine::Clamp01(m_controlVariableValue);
    m_controlVariableValue = v;

    const int n = static_cast<int>(m_children.size());
    if (n == 0) return;
    if (n == 1) {
        if (AT_Node* child = m_children[0].get()) child->SetLocalBlendWeight(1 - v);
        return;
    }
    const float q = v * static_cast<float>(n - 1);
    const int d = std::min(static_cast<int>(std::floor(q)), n - 2);
    const float f = q - static_cast<float>(d);
    for (int i = 0; i < n; ++i) {
        AT_Node* child = m_children[i].get();
        if (!child) continue;
        child->SetLocalBlendWeight(i == d ? 1 - f : i == d + 1 ? f : 0.0f);
    }
}

void AT_AdditiveBlend::UpdateAnimation(float timeDelta) {
    AT_ContainerNode::UpdateAnimation(timeDelta);
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (AT_Node* child = m_children[i].get()) child->SetLocalBlendWeight(1);
}
