// Census: how many components of each registered type were made on scene objects (templates in the asset store
// not counted) since the process started or the last Reset. The runner prints it; a test of the game's roads
// reads it to find the component types no road ever makes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

class Component;
class EnumInfo;
class Object;
class SceneObject;
class TypeInfo;

namespace Census {

// Counts a component just attached to its object; components of unregistered types are not counted.
void Count(const Component& component);
// The components of exactly this type (not its subtypes) counted so far.
std::uint64_t Created(const TypeInfo& type);
// Every type counted at least once, with its count, in no set order.
std::vector<std::pair<const TypeInfo*, std::uint64_t>> Counts();
void Reset();

// ---- The census of acts ----
// What the game's actors did in a run, as amounts keyed by a kind, an actor type and a name ("state Trooper
// Aiming", "damage Walker -"). Off unless a run starts it: each hook in play first reads countingActs(), one load of
// a flag, and does nothing more while it is off.

// The actor type an object belongs to, from the object up through its parents (the game knows which objects are
// actors); empty for an object of no counted actor.
using ActorTypeOf = std::string (*)(const SceneObject& object);
// Hears each state an enum-keyed state machine enters (its first one when its driver starts), with the machine's
// owner, the enumeration's table (null when not registered) and the state's value.
using StateHook = void (*)(const Object& owner, const EnumInfo* states, std::int64_t state);

namespace Detail {
inline bool actsOn = false;
}
inline bool countingActs() { return Detail::actsOn; }

// Clears the acts and starts counting them with the game's look-ups.
void StartActs(ActorTypeOf typeOf, StateHook onState);
void StopActs();

// A name as an act's lines print it: one token, each space or control character made '_' (empty: '-').
std::string ActToken(std::string_view text);
void CountAct(std::string_view kind, std::string_view type, std::string_view name, double amount = 1);
// Counted under the actor type of the object; nothing for an object of no actor.
void CountActOf(std::string_view kind, const SceneObject* object, std::string_view name, double amount = 1);
// Counted under the actor type of the object whose code runs now (a component's frame call, message or routine).
void CountActOfCaller(std::string_view kind, std::string_view name, double amount = 1);
// The actor type of the object (empty when none or when acts are not counted).
std::string ActorType(const SceneObject* object);
// From the state machines and the engine's copying of templates: a template copied by an actor's code is an effect
// it set off, unless the template is itself an actor.
void StateEntered(const Object* owner, const EnumInfo* states, std::int64_t state);
void TemplateCopied(const SceneObject& original);

struct Act {
    std::string kind, type, name;
    double amount = 0;
};
// Every act counted so far, sorted by kind, type and name.
std::vector<Act> Acts();

}  // namespace Census
}  // namespace Engine
