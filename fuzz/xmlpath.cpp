// Fuzzes the path walk over a read tree: the input's first line is the path, the rest the XML. Whatever the path,
// the walk ends in a value of the tree or in nothing, and the typed look-ups agree with it.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "engine/core/Log.h"
#include "hud/XMLParser.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetSink([](const Engine::LogEntry&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string_view path = input.substr(0, lineEnd);
    const std::string_view xml = lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
    const XMLNode root = XMLParser().Parse(xml);
    const XMLNode::Value value = root.GetObject(path);
    const bool isNode = std::holds_alternative<const XMLNode*>(value);
    const bool isList = std::holds_alternative<const XMLNodeList*>(value);
    const bool isText = std::holds_alternative<const std::string*>(value);
    if ((root.GetNode(path) != nullptr) != isNode) __builtin_trap();
    if ((root.GetNodeList(path) != nullptr) != isList) __builtin_trap();
    if ((root.GetValue(path) != nullptr) != isText) __builtin_trap();
    if (isText && std::get<const std::string*>(value) == nullptr) __builtin_trap();
    return 0;
}
