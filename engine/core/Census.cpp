// The component census: a count per registered type, bumped as components attach to scene objects.
#include "engine/core/Census.h"

#include <map>
#include <tuple>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"

namespace Engine::Census {
namespace {

// Keeps two separate tallies in function-local statics: components per type, which Count raises
// whether or not acts are on, and amounts of acts, which grow only between StartActs and StopActs.
// An act reported for an object or for the running code is first turned into an actor type by the
// look-up given to StartActs, and CountAct then adds it under cleaned tokens. Entered states
// bypass the amounts and go straight to the state hook. Acts and Counts copy the tallies out.
std::unordered_map<const TypeInfo*, std::uint64_t>& Table() {
    static std::unordered_map<const TypeInfo*, std::uint64_t> table;
    return table;
}

}  // namespace

void Count(const Component& component) {
    const SceneObject* owner = component.sceneObject();
    // The owner must be set before this call, since a component without one is skipped.
    if (!owner || owner->isTemplate()) return;
    if (const TypeInfo* type = component.typeInfo()) ++Table()[type];
}

std::uint64_t Created(const TypeInfo& type) {
    // Uses find, not operator[], so asking about a type never made adds no zero entry for Counts
    // to list.
    const auto it = Table().find(&type);
    return it == Table().end() ? 0 : it->second;
}

std::vector<std::pair<const TypeInfo*, std::uint64_t>> Counts() { return {Table().begin(), Table().end()}; }

void Reset() { Table().clear(); }

namespace {

struct ActState {
    ActorTypeOf typeOf = nullptr;
    StateHook onState = nullptr;
    std::map<std::tuple<std::string, std::string, std::string>, double> amounts;
};

ActState& Acting() {
    static ActState state;
    return state;
}

}  // namespace

void StartActs(ActorTypeOf typeOf, StateHook onState) {
    ActState& acts = Acting();
    acts.amounts.clear();
    acts.typeOf = typeOf;
    acts.onState = onState;
    Detail::actsOn = true;
}

void StopActs() {
    // The amounts stay, so Acts can still read the run until the next StartActs clears them.
    Detail::actsOn = false;
    Acting().typeOf = nullptr;
    Acting().onState = nullptr;
}

std::string ActToken(std::string_view text) {
    if (text.empty()) return "-";
    std::string token(text);
    // The cast keeps bytes from 0x80 up, as in UTF-8 text, from comparing as negative and turning
    // into '_'.
    for (char& c : token)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) c = '_';
    return token;
}

void CountAct(std::string_view kind, std::string_view type, std::string_view name, double amount) {
    if (!countingActs() || type.empty()) return;
    // A new key starts at zero, and names that clean to the same token share it: "a b" with 1 and
    // "a_b" with 2 give 3.
    Acting().amounts[{ActToken(kind), ActToken(type), ActToken(name)}] += amount;
}

std::string ActorType(const SceneObject* object) {
    const ActorTypeOf typeOf = Acting().typeOf;
    if (!countingActs() || !object || !typeOf) return {};
    return typeOf(*object);
}

void CountActOf(std::string_view kind, const SceneObject* object, std::string_view name, double amount) {
    if (!countingActs()) return;
    const std::string type = ActorType(object);
    if (!type.empty()) CountAct(kind, type, name, amount);
}

void CountActOfCaller(std::string_view kind, std::string_view name, double amount) {
    if (!countingActs()) return;
    if (const World* world = World::current()) CountActOf(kind, world->executingObject(), name, amount);
}

void StateEntered(const Object* owner, const EnumInfo* states, std::int64_t state) {
    const StateHook onState = Acting().onState;
    if (countingActs() && owner && onState) onState(*owner, states, state);
}

void TemplateCopied(const SceneObject& original) {
    if (!countingActs() || !original.isTemplate() || !ActorType(&original).empty()) return;
    CountActOfCaller("effect", original.name());
}

std::vector<Act> Acts() {
    std::vector<Act> acts;
    for (const auto& [key, amount] : Acting().amounts)
        acts.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), amount});
    return acts;
}

}  // namespace Engine::Census
