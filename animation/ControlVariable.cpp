// Control variables: clamped values, bounds and the normalised value.
#include "animation/ControlVariable.h"

#include <cmath>

#include "engine/core/TypeInfo.h"

// Keeps a float between two bounds and maps it to a fraction of their range. Changing either bound
// recomputes the stored range, then passes the current value back through the clamping setter. The
// type table names the fields, private ones included, and is built once, on the first call.
const Engine::TypeInfo& ControlVariable::Type() {
    static const auto info = Engine::TypeInfo::Define<ControlVariable, Engine::Behaviour>("ControlVariable")
                                 .Field("m_variableName", &ControlVariable::m_variableName)
                                 .Field("m_value", &ControlVariable::m_value)
                                 .Field("m_minValue", &ControlVariable::m_minValue)
                                 .Field("m_maxValue", &ControlVariable::m_maxValue)
                                 .Field("m_valueRange", &ControlVariable::m_valueRange)
                                 .Field("_resetValue", &ControlVariable::_resetValue);
    return info;
}

ControlVariable::ControlVariable(std::string name, float value, float min, float max)
    : m_variableName(std::move(name)), m_value(value), m_minValue(min), m_maxValue(max), m_valueRange(max - min) {}

void ControlVariable::Value(float value) {
    // Bounds are tested one by one, so crossed bounds (min above max) still give a defined value.
    if (value < m_minValue) value = m_minValue;
    // The maximum is tested last, so it wins: with bounds 5 and 2, a 3 becomes 5, then 2.
    if (value > m_maxValue) value = m_maxValue;
    // NaN fails both comparisons above, so it needs its own test.
    if (std::isnan(value)) value = m_minValue;
    m_value = value;
}

void ControlVariable::MinValue(float value) {
    m_minValue = value;
    m_valueRange = m_maxValue - m_minValue;
    // Raising the minimum from 0 to 0.5 lifts a value of 0.2 to 0.5; lowering it again does not
    // bring 0.2 back.
    Value(m_value);
}

void ControlVariable::MaxValue(float value) {
    m_maxValue = value;
    m_valueRange = m_maxValue - m_minValue;
    Value(m_value);
}

float ControlVariable::NormalizedValue() const {
    if (m_valueRange == 0 || !std::isfinite(m_valueRange)) return 0;
    // A value of 3 in 2..6 gives 0.25.
    const float n = (m_value - m_minValue) / m_valueRange;
    return std::isfinite(n) ? n : 0.0f;
}
