// The table of interned message names.
#include "engine/core/MessageName.h"

#include <deque>
#include <functional>
#include <string>
#include <unordered_map>

namespace Engine {
namespace {

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};

struct NameTable {
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> ids;
    std::deque<std::string> texts;  // by id; a deque keeps each text where it is as the table grows
};

NameTable& Names() {
    static NameTable table;
    return table;
}

}  // namespace

int MessageNameId(std::string_view name) {
    const auto& ids = Names().ids;
    auto it = ids.find(name);
    return it == ids.end() ? NoMessageName : it->second;
}

int InternMessageName(std::string_view name) {
    NameTable& table = Names();
    auto it = table.ids.find(name);
    if (it != table.ids.end()) return it->second;
    const int id = static_cast<int>(table.texts.size());
    table.texts.emplace_back(name);
    table.ids.emplace(table.texts.back(), id);
    return id;
}

std::string_view MessageNameText(int id) {
    const auto& texts = Names().texts;
    if (id < 0 || static_cast<std::size_t>(id) >= texts.size()) return {};
    return texts[static_cast<std::size_t>(id)];
}

}  // namespace Engine
