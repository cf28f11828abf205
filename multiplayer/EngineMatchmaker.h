// EngineMatchmaker: the automatic search for a listed room, on the backend's scene object.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"

class EngineMultiplayerBackend;

class EngineMatchmaker : public Engine::Behaviour {
public:
    static constexpr float SearchTime = 10;  // seconds of real time a search waits for a room

    // True while a search waits for its random join to land.
    bool isSearching = false;

    // Starts a search unless one is already under way (from its very start, while it still connects).
    void FindMatch();
    // Stops the search, whatever its step.
    void Cancel();
    bool searchRunning() const { return _searchRunning; }

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;

private:
    Engine::Enumerator AutomatchRoutine();

    EngineMultiplayerBackend* _backend = nullptr;
    bool _searchRunning = false;
};
