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

// The same text compared without a library call: names are a few words long.
bool SameText(const char* a, const char* b, std::size_t size) {
    const auto load8 = [](const char* at) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        return word;
    };
    if (size >= 8) {
        for (std::size_t i = 0; i + 8 <= size; i += 8)
            if (load8(a + i) != load8(b + i)) return false;
        return load8(a + size - 8) == load8(b + size - 8);
    }
    if (size >= 4) {
        std::uint32_t x[2], y[2];
        std::memcpy(&x[0], a, 4);
        std::memcpy(&x[1], a + size - 4, 4);
        std::memcpy(&y[0], b, 4);
        std::memcpy(&y[1], b + size - 4, 4);
        return x[0] == y[0] && x[1] == y[1];
    }
    for (std::size_t i = 0; i < size; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The names found lately, by where their text lay: a name sent by text from one place in the code comes from the
// same literal every time, so its look-up is one slot and one comparison of the text with the interned one. The
// comparison makes a hit right whatever the place holds now; a miss goes to the table. One cache per thread, as
// looking up otherwise only reads the table.
struct CachedName {
    const char* at;
    std::size_t size;
    const char* text;  // the interned text
    int id;
};
constexpr std::size_t CachedNames = 64;
thread_local constinit CachedName nameCache[CachedNames] = {};

std::size_t CacheSlot(const char* at, std::size_t size) {
    const auto bits = reinterpret_cast<std::uintptr_t>(at);
    return ((bits >> 3) ^ (bits >> 9) ^ size) & (CachedNames - 1);
}

// A name the cache did not hold: from the table, kept in the cache when interned.
[[gnu::noinline]] int LookUpAndKeep(std::string_view name, CachedName& cached) {
    const Slot& slot = Names().Probe(name, HashName(name));
    if (slot.id != NoMessageName) cached = CachedName{name.data(), name.size(), slot.text.data(), slot.id};
    return slot.id;
}

}  // namespace

int MessageNameId(std::string_view name) {
    CachedName& cached = nameCache[CacheSlot(name.data(), name.size())];
    if (cached.at == name.data() && cached.size == name.size() && cached.text &&
        SameText(cached.text, name.data(), name.size())) [[likely]]
        return cached.id;
    return LookUpAndKeep(name, cached);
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
