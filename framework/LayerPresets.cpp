// The layer presets' table, filled from the engine's layer names on first use.
#include "framework/LayerPresets.h"

#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

#include "engine/core/Layers.h"
#include "framework/DebugUtils.h"

namespace {

// Answers the LayerPresets accessors from one static table, so layer names are resolved once per
// fill and not on every call. An accessor goes through Number or Mask to Filled, whose first call
// looks up the names and derives the masks; later calls just index the arrays. A Preset's value is
// the index into LayerNames, numbers and masks alike, so enumerators and names must keep the same
// order. After Forget the next accessor fills the table again.
enum class Preset { World, Player, Corpse, Monster, Prop, Door, Distortion, UI, Sound, NetworkPrediction };
constexpr std::size_t PresetCount = 10;

// Index 7 pairs Preset::UI with "FrontUI", the one name that differs from its enumerator. A new
// preset has to extend the enum, PresetCount and this list together.
constexpr std::array<std::string_view, PresetCount> LayerNames = {
    "World", "Player", "Corpse", "Monster", "Prop", "Door", "Distortion", "FrontUI", "Sound", "NetworkPrediction"};

struct Table {
    bool filled = false;
    std::array<int, PresetCount> numbers{};
    std::array<int, PresetCount> masks{};
};

Table& TheTable() {
    static Table table;
    return table;
}

const Table& Filled() {
    Table& table = TheTable();
    if (table.filled) return table;
    // Set before the loop, so a lookup made while an error is being logged gets the table as it
    // stands instead of starting the fill again.
    table.filled = true;
    for (std::size_t i = 0; i < PresetCount; ++i) {
        const int number = Engine::Layers::NameToLayer(LayerNames[i]);
        if (number < 0)
            DebugUtils::LogError("LayerPresets: no layer is named \"", LayerNames[i],
                                 "\"; its number is -1 and its mask has only bit 31 set");
        table.numbers[i] = number;
        // The shift is unsigned and taken modulo 32, so -1 gives bit 31 rather than undefined behaviour.
        const std::uint32_t mask = 1u << (static_cast<std::uint32_t>(number) & 31u);
        // Layer 14 gives 1 << 14 = 16384; a missing layer gives 0x80000000, which keeps its bits
        // and reads as the int -2147483648.
        table.masks[i] = std::bit_cast<std::int32_t>(mask);
    }
    return table;
}

int Number(Preset preset) {
    return Filled().numbers[static_cast<std::size_t>(preset)];
}
int Mask(Preset preset) {
    return Filled().masks[static_cast<std::size_t>(preset)];
}

}  // namespace

int LayerPresets::World() {
    return Number(Preset::World);
}
int LayerPresets::Player() {
    return Number(Preset::Player);
}
int LayerPresets::Corpse() {
    return Number(Preset::Corpse);
}
int LayerPresets::Monster() {
    return Number(Preset::Monster);
}
int LayerPresets::Prop() {
    return Number(Preset::Prop);
}
int LayerPresets::Door() {
    return Number(Preset::Door);
}
int LayerPresets::Distortion() {
    return Number(Preset::Distortion);
}
int LayerPresets::UI() {
    return Number(Preset::UI);
}
int LayerPresets::Sound() {
    return Number(Preset::Sound);
}
int LayerPresets::NetworkPrediction() {
    return Number(Preset::NetworkPrediction);
}

int LayerPresets::WorldMask() {
    return Mask(Preset::World);
}
int LayerPresets::PlayerMask() {
    return Mask(Preset::Player);
}
int LayerPresets::CorpseMask() {
    return Mask(Preset::Corpse);
}
int LayerPresets::MonsterMask() {
    return Mask(Preset::Monster);
}
int LayerPresets::PropMask() {
    return Mask(Preset::Prop);
}
int LayerPresets::DoorMask() {
    return Mask(Preset::Door);
}
int LayerPresets::DistortionMask() {
    return Mask(Preset::Distortion);
}
int LayerPresets::UIMask() {
    return Mask(Preset::UI);
}
int LayerPresets::SoundMask() {
    return Mask(Preset::Sound);
}
int LayerPresets::NetworkPredictionMask() {
    return Mask(Preset::NetworkPrediction);
}

// The old values stay in the arrays until the next lookup, which overwrites every entry.
void LayerPresets::Forget() {
    TheTable().filled = false;
}
