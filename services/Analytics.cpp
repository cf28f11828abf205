// The analytics front: its backend list and the fan-out of each call.
#include "services/Analytics.h"

#include <utility>

#include "engine/core/TypeInfo.h"

const Engine::TypeInfo& Analytics::Type() {
    static const auto info = Engine::TypeInfo::Define<Analytics, Engine::Behaviour>("Analytics");
    return info;
}

void Analytics::Awake() {
    AutoSingletonBehaviour::Awake();
    if (instance() != this) return;
    _backends.clear();
    Engine::Object::DontDestroyOnLoad(sceneObject());
}

std::vector<std::shared_ptr<AnalyticsBackend>> Analytics::Backends() {
    Analytics* front = instance();
    return front ? front->_backends : std::vector<std::shared_ptr<AnalyticsBackend>>{};
}

void Analytics::RegisterBackend(std::shared_ptr<AnalyticsBackend> backend) {
    Analytics* front = instance();
    if (!front || !backend) return;
    front->_backends.push_back(backend);
    backend->StartView();
}

void Analytics::ClearBackends() {
    if (!hasInstance()) return;
    for (const auto& backend : Backends()) backend->EndView();
    instance()->_backends.clear();
}

void Analytics::StartGame() {
    for (const auto& backend : Backends()) backend->StartGame();
}

void Analytics::Event(const std::string& eventName, const std::string& group, bool unique) {
    for (const auto& backend : Backends()) backend->Event(eventName, group, unique);
}
