// The registry of enumeration tables and their name and value look-ups.
#include "engine/core/EnumInfo.h"

#include <deque>
#include <map>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"

namespace Engine {
namespace {

// Stores each enumeration's table once and indexes it by C++ type and by registered name.
// RegisterEnum fills all three containers, and both Find overloads only read them. The maps point
// into the deque, so a table must stay in place once it is added.
struct EnumRegistry {
    std::deque<EnumInfo> tables;  // stable addresses
    std::unordered_map<std::type_index, const EnumInfo*> byType;
    std::map<std::string, const EnumInfo*, std::less<>> byName;
};

EnumRegistry& Enums() {
    static EnumRegistry registry;
    return registry;
}

}  // namespace

std::optional<std::string> EnumInfo::NameOf(std::int64_t value) const {
    for (const auto& m : _members)
        if (m.value == value) return m.name;
    return std::nullopt;
}

std::optional<std::int64_t> EnumInfo::ValueOf(std::string_view memberName) const {
    // Compares the whole name, case included; with duplicate names the first one added wins.
    for (const auto& m : _members)
        if (m.name == memberName) return m.value;
    return std::nullopt;
}

const EnumInfo* EnumInfo::Find(std::type_index type) {
    const auto& byType = Enums().byType;
    auto it = byType.find(type);
    return it == byType.end() ? nullptr : it->second;
}

const EnumInfo* EnumInfo::Find(std::string_view name) {
    const auto& byName = Enums().byName;
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

void TypeInfo::RegisterEnum(EnumInfo info) {
    auto& registry = Enums();
    if (registry.byType.count(info.type())) return;  // registered already: registration may run more than once
    const EnumInfo& stored = registry.tables.emplace_back(std::move(info));
    registry.byType.emplace(stored.type(), &stored);
    // If two types register the same name, emplace keeps the first; the second is then found by
    // type only.
    registry.byName.emplace(stored.name(), &stored);
}

}  // namespace Engine
