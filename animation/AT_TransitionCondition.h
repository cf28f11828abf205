// AT_TransitionCondition and its kinds: a request by name, the end of a clip, a chance per update, a timer, and a
// comparison of a control variable with a constant.
#pragma once

#include <optional>
#include <string>

#include "animation/AnimationRequest.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class ControlVariable;

class AT_TransitionCondition : public Engine::Behaviour {
public:
    enum class ConditionType { kRequest = 0, kProbability = 1, kTimed = 2, kMath = 3, kAnimationLoop = 4 };

    ConditionType m_conditionType = ConditionType::kRequest;
    bool m_conditionMet = false;
    bool debug = false;
    bool m_resetWhenFromStateNotCurrent = true;

    virtual void Process(float timeDelta) { (void)timeDelta; }
    virtual void PostProcess(float timeDelta) { (void)timeDelta; }
    virtual void ResetCondition();
    bool IsConditionMet() const { return m_conditionMet; }

    static const Engine::TypeInfo& Type();

protected:
    AT_TransitionCondition() = default;
};

// Met when its request arrives (exact, case-sensitive), until a reset.
class AT_RequestCondition : public AT_TransitionCondition {
public:
    AT_RequestCondition() { m_conditionType = ConditionType::kRequest; }
    explicit AT_RequestCondition(std::string request) : AT_RequestCondition() { m_request = std::move(request); }

    // The request that meets this condition. It is resolved to its number when the first request arrives; a
    // change after that goes through request(value).
    std::string m_request;
    void request(std::string value) {
        m_request = std::move(value);
        _resolved.reset();
    }

    void SendRequest(AnimationRequest request);
    void SendRequest(const std::string& request) { SendRequest(AnimationRequest(request)); }
    void PostProcess(float) override {}

    static const Engine::TypeInfo& Type();

private:
    std::optional<AnimationRequest> _resolved;
};

// Met by "animLoop_" + the clip name, which a clip node or clip state sends at its clip's end.
class AT_AnimLoopCondition : public AT_RequestCondition {
public:
    AT_AnimLoopCondition() {
        m_conditionType = ConditionType::kAnimationLoop;
        animationName("");
    }

    const std::string& animationName() const { return _animationName; }
    void animationName(std::string value) {
        _animationName = std::move(value);
        request("animLoop_" + _animationName);
    }

    static const Engine::TypeInfo& Type();

private:
    std::string _animationName;
};

// Each update draws a number from 0 to 1; met once one falls below the probability.
class AT_ProbabilityCondition : public AT_TransitionCondition {
public:
    AT_ProbabilityCondition() { m_conditionType = ConditionType::kProbability; }

    float m_probability = 0;

    void Process(float timeDelta) override;

    static const Engine::TypeInfo& Type();
};

// Met for one update every m_targetTime seconds of processing.
class AT_TimedCondition : public AT_TransitionCondition {
public:
    AT_TimedCondition() { m_conditionType = ConditionType::kTimed; }

    float m_targetTime = 0;
    float m_passedTime = 0;

    void Process(float timeDelta) override;
    void ResetCondition() override;

    static const Engine::TypeInfo& Type();
};

// The variable's value against the constant; an operator outside the five leaves the condition as it is.
class AT_MathCondition : public AT_TransitionCondition {
public:
    enum class ConditionOperator {
        kGreaterThan = 0,
        kGreaterThanOrEqualTo = 1,
        kLessThan = 2,
        kLessThanOrEqualTo = 3,
        kEqualTo = 4,
    };

    AT_MathCondition() { m_conditionType = ConditionType::kMath; }

    Engine::Ref<ControlVariable> m_controlVariable;
    ConditionOperator m_opeator = ConditionOperator::kGreaterThan;
    float m_constant = 0;

    void Process(float timeDelta) override;

    static const Engine::TypeInfo& Type();
};
