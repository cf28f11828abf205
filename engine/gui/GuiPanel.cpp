// The panel's transitions on real time and its one-shot completion listeners.
#include "engine/gui/GuiPanel.h"

#include <algorithm>

#include "engine/core/EnumInfo.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

// Plays a panel's two transitions by writing local scale, local position and an alpha value as
// functions of elapsed time. StartTransition records the kind and the start time, Update hands the
// time passed since then to Apply, and Finish applies the end state and then runs the waiting
// listeners. Moves are added to the rest position, so Awake reads that before anything is applied.
// The current kind and the running flag link these steps, and a changed rest position is replayed
// through the same Apply.
EnumInfo DescribeEnum(GuiTransitionKind) {
    return EnumInfo::Define<GuiTransitionKind>("GuiTransitionKind")
        .Value("BringInForward", GuiTransitionKind::BringInForward)
        .Value("DismissForward", GuiTransitionKind::DismissForward);
}

EnumInfo DescribeEnum(GuiAnimationKind) {
    return EnumInfo::Define<GuiAnimationKind>("GuiAnimationKind")
        .Value("Scale", GuiAnimationKind::Scale)
        .Value("Fade", GuiAnimationKind::Fade)
        .Value("Translate", GuiAnimationKind::Translate);
}

float GuiTransition::Duration() const {
    float end = 0;
    for (const GuiTransitionAnimation& a : animations)
        end = std::max(end, std::max(0.0f, a.delay) + std::max(0.0f, a.duration));
    return end;
}

// Returns the panel's own member, so the setters below edit the transition in place, even while it
// plays.
GuiTransition& GuiPanel::Transition(GuiTransitionKind kind) {
    return kind == GuiTransitionKind::DismissForward ? dismissForward : bringInForward;
}

bool GuiPanel::SetAnimationDuration(GuiTransitionKind kind, int index, float seconds) {
    auto& animations = Transition(kind).animations;
    if (index < 0 || index >= static_cast<int>(animations.size())) return false;
    // Negative seconds are stored as 0, which Apply treats as a jump at the animation's delay.
    animations[index].duration = std::max(0.0f, seconds);
    return true;
}

bool GuiPanel::SetAnimationEndValue(GuiTransitionKind kind, int index, const Vector3& value) {
    auto& animations = Transition(kind).animations;
    if (index < 0 || index >= static_cast<int>(animations.size())) return false;
    animations[index].endValue = value;
    return true;
}

void GuiPanel::Awake() {
    // Read before the Apply below, which adds move offsets to it.
    _restPosition = sceneObject()->transform()->localPosition();
    if (dismissedAtStart) {
        _kind = GuiTransitionKind::DismissForward;
        // An infinite elapsed time puts every animation at its end value. The running flag stays
        // false and no listener is called.
        Apply(Infinity);
    }
}

void GuiPanel::restPosition(const Vector3& localPosition) {
    _restPosition = localPosition;
    // The bare position goes in first, for a panel without a move animation. A move then
    // overwrites it with rest position plus offset in Apply.
    sceneObject()->transform()->localPosition(_restPosition);
    if (_running)
        Apply(static_cast<float>(Time::realtimeSinceStartup() - _startTime));
    else if (_applied)
        Apply(Infinity);
}

void GuiPanel::AddTempTransitionDelegate(CompletionListener listener) {
    // Empty listeners are dropped here because Finish calls each one without a check.
    if (listener) _pending.push_back(std::move(listener));
}

void GuiPanel::StartTransition(GuiTransitionKind kind) {
    // A transition cut short by this one keeps its listeners: they fire once, at this one's end.
    _kind = kind;
    _running = true;
    _startTime = Time::realtimeSinceStartup();
    // A disabled panel or a zero-length transition finishes here instead of waiting for Update, so
    // the listeners have run before this call returns.
    if (!isActiveAndEnabled() || Transition(kind).Duration() <= 0) {
        Finish();
        return;
    }
    // Shows the start values at once instead of leaving the old state up until the next Update.
    Apply(0);
}

void GuiPanel::EndTransition() {
    if (_running) Finish();
}

void GuiPanel::Update() {
    if (!_running) return;
    // Subtracted in double and narrowed afterwards, so a long uptime does not coarsen the
    // animation's steps.
    const float elapsed = static_cast<float>(Time::realtimeSinceStartup() - _startTime);
    if (elapsed >= Transition(_kind).Duration())
        Finish();
    else
        Apply(elapsed);
}

void GuiPanel::Apply(float elapsed) {
    _applied = true;
    Transform* transform = sceneObject()->transform();
    // Animations run in list order, so of two with the same kind the later one decides the result.
    for (const GuiTransitionAnimation& a : Transition(_kind).animations) {
        // Delay 0.1 and duration 0.4 at elapsed 0.3 give t = 0.5. A zero duration steps from 0 to
        // 1 at the delay, which also avoids dividing by zero.
        const float t = a.duration <= 0 ? (elapsed >= a.delay ? 1.0f : 0.0f)
                                        : std::clamp((elapsed - a.delay) / a.duration, 0.0f, 1.0f);
        const Vector3 value = a.startValue + (a.endValue - a.startValue) * t;
        switch (a.kind) {
            case GuiAnimationKind::Scale:
                transform->localScale(value);
                break;
            case GuiAnimationKind::Fade:
                // The alpha is just stored here, for readers of alpha().
                _alpha = value.x;
                break;
            case GuiAnimationKind::Translate:
                transform->localPosition(_restPosition + value);
                break;
        }
    }
}

void GuiPanel::Finish() {
    // Cleared before the listeners run: clearing it afterwards would stop a transition that a
    // listener had started.
    _running = false;
    Apply(Infinity);
    // Taken off before they run, so a listener may start another transition and hang new listeners on it.
    std::vector<CompletionListener> listeners = std::move(_pending);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    _pending.clear();
    for (const CompletionListener& listener : listeners)
        listener(this);
}

const TypeInfo& GuiTransitionAnimation::Type() {
    // Built on the first call and shared by later ones. The quoted names are separate from the
    // members, so renaming a member does not rename its field.
    static const auto info = TypeInfo::Define<GuiTransitionAnimation>("GuiTransitionAnimation")
                                 .Enum<GuiAnimationKind>()
                                 .Field("kind", &GuiTransitionAnimation::kind)
                                 .Field("delay", &GuiTransitionAnimation::delay)
                                 .Field("duration", &GuiTransitionAnimation::duration)
                                 .Field("startValue", &GuiTransitionAnimation::startValue)
                                 .Field("endValue", &GuiTransitionAnimation::endValue);
    return info;
}

const TypeInfo& GuiTransition::Type() {
    static const auto info =
        TypeInfo::Define<GuiTransition>("GuiTransition").Field("animations", &GuiTransition::animations);
    return info;
}

const TypeInfo& GuiPanel::Type() {
    static const auto info = TypeInfo::Define<GuiPanel, Behaviour>("GuiPanel")
                                 .Enum<GuiTransitionKind>()
                                 .Field("bringInForward", &GuiPanel::bringInForward)
                                 .Field("dismissForward", &GuiPanel::dismissForward)
                                 .Field("dismissedAtStart", &GuiPanel::dismissedAtStart);
    return info;
}

}  // namespace Engine
