// AT_ControlVariables: the graph's node holding its control variables, set by name from outside the graph.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "animation/AT_Node.h"
#include "animation/ControlVariable.h"

class AT_ControlVariables : public AT_Node {
public:
    AT_ControlVariables() { NodeType = AT_NodeType::kCustom; }

    std::vector<Engine::Ref<ControlVariable>> m_controlVariables;

    const std::vector<Engine::Ref<ControlVariable>>& Variables() const { return m_controlVariables; }
    // The first variable of exactly that name; null when none has it.
    ControlVariable* GetVariable(std::string_view name) const;
    // A name no variable has is ignored.
    void SetValue(std::string_view name, float value);
    void RenameVariable(ControlVariable* cv, std::string newName);
    // A new variable named "" with the range 0..1, on a child object "Variable".
    ControlVariable* AddVariable();
    // Drops it from the list and destroys its scene object at once.
    void RemoveVariable(ControlVariable* cv);
    void Refresh() {}

    static const Engine::TypeInfo& Type();
};
