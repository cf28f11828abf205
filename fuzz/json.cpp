// Fuzzes the small JSON reader: any text reads into nested tables and lists within the depth limit.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "hud/JSON.h"

namespace {

// Depth of the deepest container, walked with a work list.
int Depth(const JsonTable& root) {
    // Points into the table given to Depth, which stays alive and unchanged during the walk. The
    // depth is the one the value has if it turns out to be a container.
    struct Item {
        const JsonValue* value;
        int depth;
    };
    std::vector<Item> work;
    // The root itself isn't counted: a root with only text gives 0, and a root holding a table
    // that holds an empty list gives 2.
    for (const auto& [key, value] : root.entries) work.push_back({&value, 1});
    int deepest = 0;
    while (!work.empty()) {
        // Copied before the pop, because the pushes below reuse or reallocate the vector's
        // storage.
        const Item item = work.back();
        work.pop_back();
        if (const JsonTable* table = item.value->table()) {
            deepest = std::max(deepest, item.depth);
            for (const auto& [key, value] : table->entries) work.push_back({&value, item.depth + 1});
        } else if (const JsonList* list = item.value->list()) {
            deepest = std::max(deepest, item.depth);
            for (const JsonValue& value : list->items) work.push_back({&value, item.depth + 1});
        } else if (!item.value->text()) {
            // A value must be a table, a list or text; one that is none of these is a broken
            // parse.
            __builtin_trap();
        }
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetSink([](const Engine::LogEntry&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const JsonTable table = JSON::ParseJSON(text);
    if (Depth(table) > JSON::MaxDepth) __builtin_trap();
    return 0;
}
