// The control-variable node: lookup by name, setting values, adding and removing variables.
#include "animation/AT_ControlVariables.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

// Keeps the graph's named variables, each on a scene object below this node's own, and gives
// access to them by name. SetValue goes through GetVariable, a linear search in list order, so
// when two variables share a name only the earlier one is reached. AddVariable and RemoveVariable
// change the list and the scene objects together.
const Engine::TypeInfo& AT_ControlVariables::Type() {
    static const auto info = Engine::TypeInfo::Define<AT_ControlVariables, AT_Node>("AT_ControlVariables")
                                 .Field("m_controlVariables", &AT_ControlVariables::m_controlVariables);
    return info;
}

ControlVariable* AT_ControlVariables::GetVariable(std::string_view name) const {
    // Refs that no longer yield a variable are skipped, so an empty entry does not end the search.
    for (const auto& ref : m_controlVariables)
        if (ControlVariable* cv = ref.get(); cv && cv->m_variableName == name) return cv;
    return nullptr;
}

void AT_ControlVariables::SetValue(std::string_view name, float value) {
    if (ControlVariable* cv = GetVariable(name)) cv->Value(value);
}

void AT_ControlVariables::RenameVariable(ControlVariable* cv, std::string newName) {
    if (cv) cv->m_variableName = std::move(newName);
}

ControlVariable* AT_ControlVariables::AddVariable() {
    Engine::SceneObject* object = Engine::SceneObject::Create("Variable");
    object->transform()->SetParent(sceneObject()->transform(), false);
    auto* cv = object->AddComponent<ControlVariable>();
    cv->m_variableName = "";
    cv->MinValue(0);
    cv->MaxValue(1);
    m_controlVariables.emplace_back(cv);
    return cv;
}

void AT_ControlVariables::RemoveVariable(ControlVariable* cv) {
    if (!cv) return;
    // Erased before the destruction, so the ref used for comparison is built from a variable that
    // still exists and the list keeps no entry for a destroyed one.
    std::erase(m_controlVariables, Engine::Ref<ControlVariable>(cv));
    Engine::Object::DestroyImmediate(cv->sceneObject());
}
