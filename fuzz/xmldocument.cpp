// Fuzzes the engine's XML document reader, which reads the sound events: any text is a tree within the depth cap,
// walked as the sound controller walks its list (each element's name, attributes and text), or is refused with
// the reader's error and nothing loaded.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/XmlDocument.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::XmlDocument document;
    const bool parsed = document.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed) {
        Check(!document.isLoaded());
        Check(!document.error().empty());
        Check(document.documentElement() == nullptr);
        return 0;
    }
    Check(document.isLoaded());
    // Iteratively, as deep as the reader let the document nest.
    std::vector<std::pair<const Engine::XmlNode*, int>> stack;
    for (const auto& top : document.topLevelNodes()) stack.emplace_back(top.get(), 1);
    std::size_t seen = 0;
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        Check(depth <= Engine::XmlDocument::MaxDepth + 1);
        ++seen;
        if (node->isElement()) {
            Check(!node->name().empty());
            for (const auto& attribute : node->attributes()) {
                const std::string* value = node->Attribute(attribute.name);
                Check(value != nullptr);
            }
            Check(node->InnerText().size() <= size);
            for (const Engine::XmlNode* child : node->ChildElements()) Check(child->isElement());
        } else {
            Check(node->name().empty() || node->kind() == Engine::XmlNode::Kind::Other);
        }
        for (const auto& child : node->childNodes()) stack.emplace_back(child.get(), depth + 1);
    }
    Check(seen <= size + 1);
    return 0;
}
