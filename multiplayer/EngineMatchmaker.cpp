// The automatic search: connect, ask for a random room, wait for it for a while.
#include "multiplayer/EngineMatchmaker.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/network/RoomService.h"
#include "multiplayer/EngineMultiplayerBackend.h"

void EngineMatchmaker::Awake() { _backend = sceneObject()->GetComponent<EngineMultiplayerBackend>(); }

void EngineMatchmaker::FindMatch() {
    if (_searchRunning || isSearching) return;
    if (!_backend) _backend = sceneObject()->GetComponent<EngineMultiplayerBackend>();
    if (!_backend) return;
    // The guard is set before the routine's first step, so a second call while it connects starts nothing.
    _searchRunning = true;
    StartCoroutine(AutomatchRoutine(), "AutomatchRoutine");
}

void EngineMatchmaker::Cancel() {
    StopAllCoroutines();
    isSearching = false;
    _searchRunning = false;
}

Engine::Enumerator EngineMatchmaker::AutomatchRoutine() {
    _backend->ConnectToMaster();
    while (!_backend->connectedToMaster()) co_yield nullptr;
    _backend->JoinRandomRoom();
    isSearching = true;
    const float started = Engine::Time::realtimeSinceStartup();
    while (!_backend->IsInRoom() && Engine::Time::realtimeSinceStartup() - started < SearchTime) co_yield nullptr;
    isSearching = false;
    _searchRunning = false;
}

const Engine::TypeInfo& EngineMatchmaker::Type() {
    static const auto info =
        Engine::TypeInfo::Define<EngineMatchmaker, Engine::Behaviour>("EngineMatchmaker").Field("isSearching",
                                                                                                 &EngineMatchmaker::isSearching);
    return info;
}
