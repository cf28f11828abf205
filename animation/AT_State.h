// AT_State: a container that a state machine can make current; with its plain kinds AT_BlendContainer and
// AT_BlendGraph.
#pragma once

#include <string>

#include "animation/AT_ContainerNode.h"

class AT_State : public AT_OutputBasedContainer {
public:
    std::string m_stateName;

    // Fully faded in: local weight exactly 1 and a parent weight above 0.
    bool Current() const { return m_localBlendWeight == 1 && m_parentBlendWeight > 0; }
    // Contributes at all, also while fading in or out.
    bool Transitioning() const { return m_actualBlendWeight > 0; }

    static const Engine::TypeInfo& Type();
};

class AT_BlendContainer : public AT_State {
public:
    AT_BlendContainer() { NodeType = AT_NodeType::kBlendContainer; }
    static const Engine::TypeInfo& Type();
};

class AT_BlendGraph : public AT_State {
public:
    AT_BlendGraph() { NodeType = AT_NodeType::kBlendGraph; }
    static const Engine::TypeInfo& Type();
};
