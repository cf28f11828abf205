// RoutineHolder: the self-creating singleton that carries the runners of Routine handles and lists the live ones.
#pragma once

#include <memory>
#include <vector>

#include "framework/AutoSingletonBehaviour.h"

class Routine;

namespace Engine {
class TypeInfo;
}

class RoutineHolder : public AutoSingletonBehaviour<RoutineHolder> {
public:
    // Adds the handle unless it is already listed.
    void RegisterRoutine(std::shared_ptr<Routine> routine);
    void DeregisterRoutine(const std::shared_ptr<Routine>& routine);
    // Kills every listed handle, in the order they were registered; each one leaves the list as it goes.
    void KillAllRoutines();

    // The live handles in the order they were registered.
    const std::vector<std::shared_ptr<Routine>>& activeRoutines() const { return _activeRoutines; }

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    // The runners go with the holder's object, so its handles stop running too.
    void OnDestroy() override;

private:
    std::vector<std::shared_ptr<Routine>> _activeRoutines;
};
