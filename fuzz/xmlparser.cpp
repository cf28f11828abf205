// Fuzzes the language sheets' XML reader: any text reads into a tree within the depth limit, and every element of
// that tree is found again by the path of its names and indices.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "hud/XMLParser.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// `reachable` is false below an element that a path cannot name.
void Walk(const XMLNode& root, const XMLNode& node, const std::string& path, bool reachable, int depth) {
    Check(depth <= XMLParser::MaxDepth);
    for (const auto& [name, list] : node.childLists()) {
        Check(!name.empty());
        // Reserved keys read the node's own name, text or attributes, never these elements; and a name that
        // took in a ">" (a tag opened with "<>") cannot be one segment of a path.
        const bool reserved =
            name == "_name" || name == "_text" || name.starts_with('@') || name.find('>') != std::string::npos;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const XMLNode& child = *list[i];
            Check(child.name() && *child.name() == name);
            const std::string childPath = (path.empty() ? "" : path + ">") + name + ">" + std::to_string(i);
            const bool found = reachable && !reserved;
            if (found) Check(root.GetNode(childPath) == &child);
            Walk(root, child, childPath, found, depth + 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetSink([](const Engine::LogEntry&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const XMLNode root = XMLParser().Parse(text);
    Check(!root.name());
    Walk(root, root, "", true, 0);
    return 0;
}
