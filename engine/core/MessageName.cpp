// The table of interned message names.
#include "engine/core/MessageName.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace Engine {
namespace {

// A hash of the name eight bytes at a time: names are short words ("OnDamage", "Footstep"), so a send by text pays
// one or two multiplications for it rather than a byte-by-byte pass.
std::uint64_t HashName(std::string_view name) {
    constexpr std::uint64_t K = 0x9E3779B97F4A7C15ull;
    const auto load8 = [](const char* at) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        return word;
    };
    const auto load4 = [](const char* at) {
        std::uint32_t word;
        std::memcpy(&word, at, 4);
        return std::uint64_t{word};
    };
    const char* p = name.data();
    const std::size_t size = name.size();
    std::uint64_t h = (size + 1) * K;
    if (size >= 8) {
        std::size_t left = size;
        while (left > 8) {
            h = (h ^ load8(p)) * K;
            h ^= h >> 29;
            p += 8;
            left -= 8;
        }
        // The last eight bytes, overlapping the words before when the size is not a multiple of eight.
        h = (h ^ load8(name.data() + size - 8)) * K;
    } else if (size >= 4) {
        h = (h ^ (load4(p) | load4(p + size - 4) << 32)) * K;
    } else if (size > 0) {
        const auto byte = [p](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
        h = (h ^ (byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16)) * K;
    }
    // Every bit of the words into the low bits the table indexes by.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 33);
}

// Open addressing over a power-of-two table, at most half full; each slot keeps its name's hash beside its id, so a
// probe compares texts only when the hashes agree.
struct Slot {
    std::uint64_t hash = 0;
    int id = NoMessageName;
    std::string_view text;  // the interned text, which lives as long as the table
};

struct NameTable {
    std::vector<Slot> slots = std::vector<Slot>(256);
    std::deque<std::string> texts;  // by id; a deque keeps each text where it is as the table grows

    // The slot holding the name, or the empty one where it would go.
    Slot& Probe(std::string_view name, std::uint64_t hash) {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots[i];
            if (slot.id == NoMessageName) return slot;
            if (slot.hash == hash && slot.text == name) return slot;
        }
    }

    void Grow() {
        std::vector<Slot> old = std::move(slots);
        slots.assign(old.size() * 2, Slot{});
        for (const Slot& s : old)
            if (s.id != NoMessageName) Probe(s.text, s.hash) = s;
    }
};

NameTable& Names() {
    static NameTable table;
    return table;
}

}  // namespace

int MessageNameId(std::string_view name) {
    return Names().Probe(name, HashName(name)).id;
}

int InternMessageName(std::string_view name) {
    NameTable& table = Names();
    const std::uint64_t hash = HashName(name);
    if (Slot& slot = table.Probe(name, hash); slot.id != NoMessageName) return slot.id;
    if ((table.texts.size() + 1) * 2 > table.slots.size()) table.Grow();
    const int id = static_cast<int>(table.texts.size());
    table.texts.emplace_back(name);
    table.Probe(name, hash) = Slot{hash, id, table.texts.back()};
    return id;
}

std::string_view MessageNameText(int id) {
    const auto& texts = Names().texts;
    if (id < 0 || static_cast<std::size_t>(id) >= texts.size()) return {};
    return texts[static_cast<std::size_t>(id)];
}

}  // namespace Engine
