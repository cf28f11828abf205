// Census: how many components of each registered type were made on scene objects (templates in the asset store
// not counted) since the process started or the last Reset. The runner prints it; a test of the game's roads
// reads it to find the component types no road ever makes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace Engine {

class Component;
class TypeInfo;

namespace Census {

// Counts a component just attached to its object; components of unregistered types are not counted.
void Count(const Component& component);
// The components of exactly this type (not its subtypes) counted so far.
std::uint64_t Created(const TypeInfo& type);
// Every type counted at least once, with its count, in no set order.
std::vector<std::pair<const TypeInfo*, std::uint64_t>> Counts();
void Reset();

}  // namespace Census
}  // namespace Engine
