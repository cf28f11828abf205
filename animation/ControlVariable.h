// ControlVariable: a named input of the animation graph, a float clamped to its range.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class ControlVariable : public Engine::Behaviour {
public:
    ControlVariable() = default;
    ControlVariable(std::string name, float value, float min, float max);

    std::string m_variableName;

    float Value() const { return m_value; }
    // Stored clamped to MinValue..MaxValue.
    void Value(float value);
    float MinValue() const { return m_minValue; }
    // Re-clamps the value to the new bounds.
    void MinValue(float value);
    float MaxValue() const { return m_maxValue; }
    void MaxValue(float value);
    float ValueRange() const { return m_valueRange; }
    // (value - min) / range; 0 when the range is empty.
    float NormalizedValue() const;
    // Back to the value the variable had when it started.
    void Reset() { Value(_resetValue); }

    static const Engine::TypeInfo& Type();

protected:
    void Start() override { _resetValue = m_value; }

private:
    float m_value = 0;
    float m_minValue = 0;
    float m_maxValue = 1;
    float m_valueRange = 1;
    float _resetValue = 0;
};
