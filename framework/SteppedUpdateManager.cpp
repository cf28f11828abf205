// The stepped update manager: registration by type and phase, and the two phases of each frame.
#include "framework/SteppedUpdateManager.h"

#include "engine/core/TypeInfo.h"

namespace Stepped {

// Keeps a list of types and a matching list of collections for each of the two frame phases, and
// routes callbacks into them. RegisterSteppedFunction picks the phase's pair of lists, finds or
// makes the type's collection and hands it the callback; Update and LateUpdate then walk their own
// list in the order the types were first registered. Nothing here removes a collection, so a type
// keeps its place after its last callback has gone.
const Engine::TypeInfo& SteppedUpdateManager::Type() {
    static const auto info =
        Engine::TypeInfo::Define<SteppedUpdateManager, Engine::Behaviour>("SteppedUpdateManager");
    return info;
}

void SteppedUpdateManager::RegisterSteppedUpdate(std::type_index type, SteppedUpdateFunction function,
                                                 float framesBetweenUpdates, bool useGameTime) {
    RegisterSteppedFunction(type, std::move(function), framesBetweenUpdates, UpdateType::Update, useGameTime);
}

void SteppedUpdateManager::RegisterSteppedLateUpdate(std::type_index type, SteppedUpdateFunction function,
                                                     float framesBetweenUpdates, bool useGameTime) {
    RegisterSteppedFunction(type, std::move(function), framesBetweenUpdates, UpdateType::LateUpdate, useGameTime);
}

void SteppedUpdateManager::RegisterSteppedFunction(std::type_index type, SteppedUpdateFunction function,
                                                   float framesBetweenUpdates, UpdateType updateType,
                                                   bool useGameTime) {
    const bool late = updateType == UpdateType::LateUpdate;
    auto& types = late ? _registeredLateCollectionsTypes : _registeredCollectionsTypes;
    auto& collections = late ? _registeredLateCollections : _registeredCollections;
    // A type gets one collection per phase, made on its first registration. Both lists grow in the
    // same step, since Find takes an index from one and uses it in the other.
    SteppedCollection* collection = Find(types, collections, type);
    if (!collection) {
        types.push_back(type);
        collections.push_back(std::make_unique<SteppedCollection>());
        collection = collections.back().get();
    }
    collection->Add(type, std::move(function), framesBetweenUpdates, useGameTime);
}

// The caller does not name a phase, so both are searched, and a callback held in both is removed
// from both.
void SteppedUpdateManager::UnregisterSteppedUpdate(std::type_index type, const SteppedUpdateFunction& function) {
    if (SteppedCollection* c = Find(_registeredCollectionsTypes, _registeredCollections, type))
        c->RemoveFunction(function);
    if (SteppedCollection* c = Find(_registeredLateCollectionsTypes, _registeredLateCollections, type))
        c->RemoveFunction(function);
}

std::size_t SteppedUpdateManager::SteppedUpdateCount(std::type_index type) const {
    const SteppedCollection* collection = Find(_registeredCollectionsTypes, _registeredCollections, type);
    return collection ? collection->functionCount() : 0;
}

// A linear search. The returned pointer is not owning; it stays good when the list grows, because
// the list moves its unique_ptrs and not the collections.
SteppedCollection* SteppedUpdateManager::Find(const std::vector<std::type_index>& types,
                                              const std::vector<std::unique_ptr<SteppedCollection>>& collections,
                                              std::type_index type) {
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i] == type) return collections[i].get();
    return nullptr;
}

// A callback may register a new type while this loop runs, which can reallocate the list, so it is
// walked by index and not by iterator. The count is taken first: with two collections at the
// start, a third added meanwhile waits for the next frame.
void SteppedUpdateManager::Run(const std::vector<std::unique_ptr<SteppedCollection>>& collections) {
    const std::size_t count = collections.size();
    for (std::size_t i = 0; i < count; ++i) collections[i]->ExecuteSteppedUpdate();
}

void SteppedUpdateManager::Update() {
    Run(_registeredCollections);
}

void SteppedUpdateManager::LateUpdate() {
    Run(_registeredLateCollections);
}

}  // namespace Stepped
