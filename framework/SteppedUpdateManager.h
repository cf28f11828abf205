// Stepped::SteppedUpdateManager: the scene manager that spreads registered per-frame callbacks over several frames.
#pragma once

#include <memory>
#include <typeindex>
#include <vector>

#include "framework/SingletonBehaviour.h"
#include "framework/SteppedCollection.h"
#include "framework/SteppedUpdateFunction.h"
#include "framework/SteppedUpdateType.h"

namespace Engine {
class TypeInfo;
}

namespace Stepped {

// Callbacks are grouped by registering type and frame spacing; each group runs round robin, a share of its
// callbacks each frame, each callback receiving the time gathered since its own previous call. The update phase
// runs in the manager's Update, the late phase in its LateUpdate. It must be placed in a scene: it never makes
// itself, and callers test hasInstance() before registering.
//
// A callback may throw: a standard exception (or anything else) escaping it is caught and logged through
// DebugUtils, the callback keeps its gathered time for its next turn, and the remaining due callbacks still run.
// This is the only place the stepped update catches exceptions.
class SteppedUpdateManager : public SingletonBehaviour<SteppedUpdateManager> {
public:
    void RegisterSteppedUpdate(std::type_index type, SteppedUpdateFunction function, float framesBetweenUpdates,
                               bool useGameTime = false);
    void RegisterSteppedLateUpdate(std::type_index type, SteppedUpdateFunction function, float framesBetweenUpdates,
                                   bool useGameTime = false);
    // Registering a callback again for the same type and phase moves it to the new spacing. A spacing that is not
    // a number above zero is refused with an error line.
    void RegisterSteppedFunction(std::type_index type, SteppedUpdateFunction function, float framesBetweenUpdates,
                                 UpdateType updateType, bool useGameTime = false);
    // From the type's collections of both phases; a callback or type never registered changes nothing.
    void UnregisterSteppedUpdate(std::type_index type, const SteppedUpdateFunction& function);
    // Callbacks of the type the update phase holds, over all spacings.
    std::size_t SteppedUpdateCount(std::type_index type) const;

    static const Engine::TypeInfo& Type();

protected:
    void Update() override;
    void LateUpdate() override;

private:
    static SteppedCollection* Find(const std::vector<std::type_index>& types,
                                   const std::vector<std::unique_ptr<SteppedCollection>>& collections,
                                   std::type_index type);
    // Collections registered while the phase runs start with the next frame.
    static void Run(const std::vector<std::unique_ptr<SteppedCollection>>& collections);

    // Parallel lists: the collection of the type at index i is at index i.
    std::vector<std::type_index> _registeredCollectionsTypes;
    std::vector<std::unique_ptr<SteppedCollection>> _registeredCollections;
    std::vector<std::type_index> _registeredLateCollectionsTypes;
    std::vector<std::unique_ptr<SteppedCollection>> _registeredLateCollections;
};

}  // namespace Stepped
