// GuiPanel: the toolkit's transition panel. It has two transitions, bring-in and dismiss, each a list of animations
// (scale, fade, move) with a delay and a duration; starting one plays it on real time, so a paused game still shows
// its menus. Completion listeners are one-shot: each fires once when the running transition ends, also when a new
// transition took over before the end. A panel never activates or deactivates objects; on an inactive object a
// transition jumps to its end and fires its listeners inside the call. Moves are offsets from the panel's rest
// position, which a placement (a screen anchor) may change later without undoing the panel's shown or dismissed
// state.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/math/Math.h"

namespace Engine {

class EnumInfo;
class TypeInfo;

enum class GuiTransitionKind { BringInForward = 0, DismissForward = 1 };
enum class GuiAnimationKind { Scale = 0, Fade = 1, Translate = 2 };
EnumInfo DescribeEnum(GuiTransitionKind);
EnumInfo DescribeEnum(GuiAnimationKind);

// One animation of a transition: from startValue to endValue (a fade reads x as the alpha; a move is an offset from
// the panel's rest position).
struct GuiTransitionAnimation {
    GuiAnimationKind kind = GuiAnimationKind::Fade;
    float delay = 0;
    float duration = 0.25f;
    Vector3 startValue{0, 0, 0};
    Vector3 endValue{1, 1, 1};

    static const TypeInfo& Type();
};

struct GuiTransition {
    std::vector<GuiTransitionAnimation> animations;
    // The latest end among its animations; 0 for none.
    float Duration() const;

    static const TypeInfo& Type();
};

class GuiPanel : public Behaviour {
public:
    using CompletionListener = Delegate<void(GuiPanel*)>;

    GuiTransition bringInForward;
    GuiTransition dismissForward;
    bool dismissedAtStart = false;  // the panel wakes in its dismissed state, hidden until its first bring-in

    void BringIn() { StartTransition(GuiTransitionKind::BringInForward); }
    void Dismiss() { StartTransition(GuiTransitionKind::DismissForward); }
    void StartTransition(GuiTransitionKind kind);
    // Ends the running transition at once in its final state and fires the pending listeners; nothing when none runs.
    void EndTransition();
    bool IsTransitioning() const { return _running; }
    // A listener for the end of the running (or next) transition, taken off once it fired.
    void AddTempTransitionDelegate(CompletionListener listener);

    GuiTransition& Transition(GuiTransitionKind kind);
    // Sets an animation's duration or end value; an index out of range changes nothing and answers false.
    bool SetAnimationDuration(GuiTransitionKind kind, int index, float seconds);
    bool SetAnimationEndValue(GuiTransitionKind kind, int index, const Vector3& value);

    // The state the animations give: the fade's alpha (1 until a fade ran), and which transition ran last.
    float alpha() const { return _alpha; }
    GuiTransitionKind lastTransition() const { return _kind; }

    // The local position the moves are offsets from: the object's own when the panel wakes. Setting it puts the
    // panel there in the state it is in (shown, dismissed, or part-way through a transition).
    const Vector3& restPosition() const { return _restPosition; }
    void restPosition(const Vector3& localPosition);

    static const TypeInfo& Type();

protected:
    void Awake() override;
    void Update() override;

private:
    void Apply(float elapsed);
    void Finish();

    bool _running = false;
    bool _applied = false;  // a transition has set the panel's state since it woke
    GuiTransitionKind _kind = GuiTransitionKind::BringInForward;
    double _startTime = 0;
    float _alpha = 1;
    Vector3 _restPosition{0, 0, 0};
    std::vector<CompletionListener> _pending;
};

}  // namespace Engine
