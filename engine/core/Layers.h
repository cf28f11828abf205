// Layers: the 32 layer names and the layer collision matrix, as the project settings hold them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Engine {

class Layers {
public:
    static constexpr int Count = 32;

    // Names a layer; the game's registration fills the table at start.
    static void SetLayerName(int layer, std::string name);
    // The layer's number, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // The layer's name; empty when unnamed or out of range.
    static const std::string& LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static std::uint32_t GetMask(std::initializer_list<std::string_view> names);

    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // The layers that collide with the layer.
    static std::uint32_t CollisionMask(int layer);

    // Back to the built-in names and a matrix where every layer collides with every other.
    static void ResetToDefaults();
};

}  // namespace Engine
