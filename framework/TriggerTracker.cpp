// The trigger tracker's list of colliders inside and its two callbacks.
#include "framework/TriggerTracker.h"

#include <algorithm>

#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"

// Keeps one list that entries append to, exits remove from, and both Awake and a level restart
// empty. Each trigger callback changes the list first and then calls its delegate, if one is set.
const Engine::TypeInfo& TriggerTracker::Type() {
    static const auto info = Engine::TypeInfo::Define<TriggerTracker, Engine::Behaviour>("TriggerTracker")
                                 .Message("OnRestartLevel", &TriggerTracker::OnRestartLevel);
    return info;
}

void TriggerTracker::Awake() { _touchingColliders.clear(); }

const std::vector<Engine::Ref<Engine::Collider>>& TriggerTracker::touchingColliders() {
    // The reference returned is to the live list, so later entries and exits show through it.
    std::erase_if(_touchingColliders, [](const Engine::Ref<Engine::Collider>& c) { return c == nullptr; });
    return _touchingColliders;
}

void TriggerTracker::OnTriggerEnter(Engine::Collider* other) {
    _touchingColliders.emplace_back(other);
    if (onTriggerEnter) onTriggerEnter(other);
}

void TriggerTracker::OnTriggerExit(Engine::Collider* other) {
    const Engine::Ref<Engine::Collider> leaving(other);
    auto it = std::find(_touchingColliders.begin(), _touchingColliders.end(), leaving);
    // Removes the first match only, and entering never looks for duplicates: two entries need two
    // exits.
    if (it != _touchingColliders.end()) _touchingColliders.erase(it);
    if (onTriggerExit) onTriggerExit(other);
}

void TriggerTracker::OnRestartLevel() { _touchingColliders.clear(); }
