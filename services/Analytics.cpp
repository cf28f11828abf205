// The analytics front: its backend list and the fan-out of each call.
#include "services/Analytics.h"

#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

// Holds a shared list of backends on one front component and repeats every static call to each of
// them. The calls walk a copy of the list, while registering and clearing change the list itself.
// The app's pause message, bound by name in the type information here, drives the same static
// calls.
const Engine::TypeInfo& Analytics::Type() {
    static const auto info = Engine::TypeInfo::Define<Analytics, Engine::Behaviour>("Analytics")
                                 .Message("OnApplicationPause", &Analytics::OnApplicationPause);
    return info;
}

// A component that is not the instance stops after the base Awake, so a duplicate neither empties
// a list nor is marked to outlive scene loads. The direct parent, when there is one, is marked
// along with the object itself.
void Analytics::Awake() {
    AutoSingletonBehaviour::Awake();
    if (instance() != this) return;
    _backends.clear();
    if (Engine::Transform* parent = transform()->parent()) Engine::Object::DontDestroyOnLoad(parent->sceneObject());
    Engine::Object::DontDestroyOnLoad(sceneObject());
}

// Copying the shared pointers also keeps each backend alive until the walk ends, even if one of
// them calls ClearBackends meanwhile.
std::vector<std::shared_ptr<AnalyticsBackend>> Analytics::Backends() {
    Analytics* front = instance();
    return front ? front->_backends : std::vector<std::shared_ptr<AnalyticsBackend>>{};
}

void Analytics::RegisterBackend(std::shared_ptr<AnalyticsBackend> backend) {
    Analytics* front = instance();
    if (!front || !backend) return;
    // The list is extended before StartView runs. If the first of two backends registers a third
    // during a StartView walk, the third gets its StartView from here and is not in the walk's
    // copy, so it starts once.
    front->_backends.push_back(backend);
    backend->StartView();
}

void Analytics::ClearBackends() {
    // Checked first because instance() would create a front just to clear it.
    if (!hasInstance()) return;
    for (const auto& backend : Backends()) backend->EndView();
    instance()->_backends.clear();
}

void Analytics::StartView() {
    for (const auto& backend : Backends()) backend->StartView();
}

void Analytics::EndView() {
    for (const auto& backend : Backends()) backend->EndView();
}

void Analytics::StartGame() {
    for (const auto& backend : Backends()) backend->StartGame();
}

void Analytics::Flush() {
    for (const auto& backend : Backends()) backend->Flush();
}

void Analytics::Event(const std::string& eventName, const std::string& group, bool unique) {
    for (const auto& backend : Backends()) backend->Event(eventName, group, unique);
}

void Analytics::CounterMetric(const std::string& eventName, const std::string& level, bool unique) {
    for (const auto& backend : Backends()) backend->CounterMetric(eventName, level, unique);
}

void Analytics::AverageMetric(const std::string& eventName, const std::string& level, double value, bool unique) {
    for (const auto& backend : Backends()) backend->AverageMetric(eventName, level, value, unique);
}

void Analytics::RangedMetric(const std::string& eventName, const std::string& level, std::int32_t value,
                             bool unique) {
    for (const auto& backend : Backends()) backend->RangedMetric(eventName, level, value, unique);
}

void Analytics::OnApplicationPause(bool paused) {
    if (paused) {
        // Flush comes before EndView, so backends are asked to send their data while their view is
        // still open.
        Flush();
        EndView();
    } else {
        StartView();
    }
}
