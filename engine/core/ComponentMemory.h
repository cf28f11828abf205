// Where components live: carved from pooled blocks in creation order (behaviours apart from the other
// components), so a frame's calls walk memory nearly in order; under AddressSanitizer, the ordinary heap.
#pragma once

#include <cstddef>

namespace Engine::Detail {

inline constexpr int OtherComponentPool = 0;
inline constexpr int BehaviourPool = 1;

void* AllocateComponent(int pool, std::size_t size);
void ReleaseComponent(int pool, void* pointer, std::size_t size);

}  // namespace Engine::Detail
