// Probe: a test behaviour that records its lifecycle calls and messages in one shared trace, with hooks to act
// from inside them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

namespace Testing {

// Records what test behaviours go through as text lines in one static list, so a test can compare
// the order of calls across several objects. The engine's callbacks and the message receivers end
// in Record, which writes "label:event" to the trace and then runs the probe's hook. The list
// outlives the probes and nothing here empties it, so entries stay until a caller clears them
// through the returned reference.
inline std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

class Probe : public Engine::Behaviour {
public:
    // Registered fields: copied by Instantiate.
    std::string label = "probe";
    int counter = 0;
    Engine::Ref<Engine::SceneObject> target;
    Engine::Ref<Probe> peer;
    std::vector<Engine::Ref<Engine::Transform>> points;
    // Not registered: a copy starts without it.
    std::function<void(Probe&, const std::string&)> onEvent;
    int unregistered = 0;

    void OnPing() { Record("OnPing"); }
    void OnNumber(int value) { Record("OnNumber " + std::to_string(value)); }
    void OnText(std::string value) { Record("OnText " + value); }
    void OnObject(Engine::SceneObject* object) { Record("OnObject " + (object ? object->name() : "null")); }
    void OnProbe(Engine::Ref<Probe> other) { Record("OnProbe " + (other ? other->label : "null")); }

    // The table is built on the first call and then shared. A receiver can be found by name only
    // if it is listed here, and a field left out of the list does not follow a copy.
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<Probe, Engine::Behaviour>("Probe")
                                     .Field("label", &Probe::label)
                                     .Field("counter", &Probe::counter)
                                     .Field("target", &Probe::target)
                                     .Field("peer", &Probe::peer)
                                     .Field("points", &Probe::points)
                                     .Message("OnPing", &Probe::OnPing)
                                     .Message("OnNumber", &Probe::OnNumber)
                                     .Message("OnText", &Probe::OnText)
                                     .Message("OnObject", &Probe::OnObject)
                                     .Message("OnProbe", &Probe::OnProbe);
        return info;
    }

    // The entry is written before the hook runs, so whatever the hook triggers lands after its
    // cause. With label "probe", OnNumber(5) adds "probe:OnNumber 5". The label is read at each
    // call, so renaming a probe changes only later entries.
    void Record(const std::string& event) {
        Trace().push_back(label + ":" + event);
        // Calling an empty std::function throws, hence the test.
        if (onEvent) onEvent(*this, event);
    }

protected:
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void OnDisable() override { Record("OnDisable"); }
    void Start() override { Record("Start"); }
    void Update() override { Record("Update"); }
    void LateUpdate() override { Record("LateUpdate"); }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void OnDestroy() override { Record("OnDestroy"); }
};

// A probe whose own receiver of OnPing comes before its base's.
class LoudProbe : public Probe {
public:
    void OnShout() { Record("OnShout"); }
    static const Engine::TypeInfo& Type() {
        static const auto info =
            Engine::TypeInfo::Define<LoudProbe, Probe>("LoudProbe").Message("OnShout", &LoudProbe::OnShout);
        return info;
    }
};

inline void RegisterProbes() {
    Engine::RegisterType<Probe>();
    Engine::RegisterType<LoudProbe>();
}

}  // namespace Testing
