// The layer-name table and the layer collision matrix.
#include "engine/core/Layers.h"

#include <array>

namespace Engine {
namespace {

// Keeps one process-wide table of layer names and a 32-by-32 collision matrix, and answers the
// Layers calls from it. Table() builds it with the defaults on first use, so a caller needs no
// set-up step. Names resolve to indices by a linear search, and an index becomes a bit position in
// the masks. A pair's setting is written to both of its rows, so the matrix stays symmetric and a
// query needs to read only one row.
struct LayerTable {
    std::array<std::string, Layers::Count> names;
    std::array<std::uint32_t, Layers::Count> collides;  // bit j of row i: layers i and j collide
    LayerTable() { Reset(); }
    void Reset() {
        names.fill("");
        names[0] = "Default";
        names[1] = "TransparentFX";
        names[2] = "Ignore Raycast";
        names[4] = "Water";
        names[5] = "UI";
        collides.fill(0xFFFFFFFFu);
    }
};

LayerTable& Table() {
    static LayerTable table;
    return table;
}

bool InRange(int layer) { return layer >= 0 && layer < Layers::Count; }

}  // namespace

void Layers::SetLayerName(int layer, std::string name) {
    if (InRange(layer)) Table().names[static_cast<std::size_t>(layer)] = std::move(name);
}

int Layers::NameToLayer(std::string_view name) {
    // An empty query names no layer; without this return it would match the first slot whose text
    // is empty.
    if (name.empty()) return -1;
    const auto& names = Table().names;
    // When two layers share a name, the lowest index wins.
    for (int i = 0; i < Count; ++i)
        if (names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    // Static, so the reference returned for an out-of-range layer stays valid after the call.
    static const std::string none;
    return InRange(layer) ? Table().names[static_cast<std::size_t>(layer)] : none;
}

// With the default names, {"Water", "UI"} sets bits 4 and 5, giving 0x30; a repeated name changes
// nothing, since bits are OR-ed in.
std::uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (auto name : names) {
        int layer = NameToLayer(name);
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

void Layers::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (!InRange(layer1) || !InRange(layer2)) return;
    auto& rows = Table().collides;
    auto a = static_cast<std::size_t>(layer1), b = static_cast<std::size_t>(layer2);
    // Ignoring layers 4 and 5 clears bit 5 of row 4 and bit 4 of row 5. Changing one row alone
    // would make the answer depend on the order of the arguments.
    if (ignore) {
        rows[a] &= ~(1u << b);
        rows[b] &= ~(1u << a);
    } else {
        rows[a] |= 1u << b;
        rows[b] |= 1u << a;
    }
}

bool Layers::GetIgnoreLayerCollision(int layer1, int layer2) {
    // An out-of-range layer counts as not ignored here, whereas CollisionMask gives it an empty
    // mask.
    if (!InRange(layer1) || !InRange(layer2)) return false;
    return (Table().collides[static_cast<std::size_t>(layer1)] & (1u << layer2)) == 0;
}

std::uint32_t Layers::CollisionMask(int layer) {
    return InRange(layer) ? Table().collides[static_cast<std::size_t>(layer)] : 0;
}

void Layers::ResetToDefaults() { Table().Reset(); }

}  // namespace Engine
