// XMLParser: the game's own small XML reader, which the language sheets are read with. It reads in one pass what it
// recognises and lets everything else pass: it validates nothing and decodes nothing ("&lt;" stays four characters).
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class XMLNode;

// The child elements of one name, in document order.
using XMLNodeList = std::vector<std::unique_ptr<XMLNode>>;

// One element (or the root): its name, the text directly inside it, its attributes and its child elements by name.
// The reserved keys of a path ("_name", "_text", "@" + attribute) read the first three; every other key reads the
// child elements. The child elements are kept apart from the reserved keys, so an element that is itself named
// "_text" or "@x" never hides or replaces the text or an attribute.
class XMLNode {
public:
    // A value found by a path: nothing, a text, a node or a list.
    using Value = std::variant<std::monostate, const std::string*, const XMLNode*, const XMLNodeList*>;

    // The element's name; none on the root.
    const std::optional<std::string>& name() const { return _name; }
    // The text directly inside the element, its pieces around child elements joined in order.
    const std::string& text() const { return _text; }
    // The attribute's value, or null.
    const std::string* attribute(std::string_view attributeName) const;
    const std::map<std::string, std::string, std::less<>>& attributes() const { return _attributes; }
    // The child elements of that name, or null when there are none.
    const XMLNodeList* children(std::string_view elementName) const;
    const std::map<std::string, XMLNodeList, std::less<>>& childLists() const { return _children; }

    // The value at a path of segments separated by ">": after a node a segment is one of its keys, after a list a
    // decimal index into it ("entries>0>entry>3>@name"). A path that runs on past a text ends there and gives that
    // text; one that leaves the tree (a missing key, an index out of range) gives nothing. Both log "xml path search
    // truncated. Wanted: " + path + " got: " + the segments walked, in development builds.
    Value GetObject(std::string_view path) const;
    // The same, when the value is of that kind; a value of another kind is logged and gives null.
    const XMLNodeList* GetNodeList(std::string_view path) const;
    const XMLNode* GetNode(std::string_view path) const;
    const std::string* GetValue(std::string_view path) const;

private:
    friend class XMLParser;
    Value Key(std::string_view key) const;

    std::optional<std::string> _name;
    std::string _text;
    std::map<std::string, std::string, std::less<>> _attributes;
    std::map<std::string, XMLNodeList, std::less<>> _children;
};

class XMLParser {
public:
    // Inputs bigger than this are refused (an empty root, logged): a sheet is a few kilobytes.
    static constexpr std::size_t MaxInputBytes = 8u << 20;
    // Elements nested deeper than this end the reading there (logged); what was read is kept.
    static constexpr int MaxDepth = 256;

    // The delimiters the reader steps on. Only the blank counts as white space inside a tag.
    const char LT = '<';
    const char GT = '>';
    const char SPACE = ' ';
    const char QUOTE = '"';
    const char SLASH = '/';
    const char QMARK = '?';
    const char EQUALS = '=';
    const char EXCLAMATION = '!';
    const char DASH = '-';
    const char SQR = ']';

    // The root node: no name, an empty text to start with, the top-level elements as its children. A closing tag
    // with no open element to close ends the reading there, logged; the root keeps what was read before it.
    XMLNode Parse(std::string_view content) const;
};
