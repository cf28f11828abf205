// XmlDocument: a parsed XML document as a tree of nodes (elements, text, comments) with attributes in order.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct XmlAttribute {
    std::string name;
    std::string value;
};

class XmlNode {
public:
    enum class Kind { Element, Text, Comment, Other };

    Kind kind() const { return _kind; }
    bool isElement() const { return _kind == Kind::Element; }
    // The element's name; empty for other nodes.
    const std::string& name() const { return _name; }
    // A text node's text, a comment's contents.
    const std::string& value() const { return _value; }
    // In document order.
    const std::vector<XmlAttribute>& attributes() const { return _attributes; }
    // The attribute's value, or null when the element lacks it.
    const std::string* Attribute(std::string_view attributeName) const;
    // Every child node, in document order.
    const std::vector<std::unique_ptr<XmlNode>>& childNodes() const { return _children; }
    // The child elements, in document order.
    std::vector<const XmlNode*> ChildElements() const;
    // The text of the element's direct text children, joined.
    std::string InnerText() const;

private:
    friend class XmlDocument;
    Kind _kind = Kind::Other;
    std::string _name;
    std::string _value;
    std::vector<XmlAttribute> _attributes;
    std::vector<std::unique_ptr<XmlNode>> _children;
};

class XmlDocument {
public:
    // Documents deeper than this are refused rather than walked.
    static constexpr int MaxDepth = 256;

    // Parses the text; false (with the reader's error kept) when it is not well-formed XML.
    bool Parse(std::string_view text);
    bool isLoaded() const { return _root != nullptr; }
    const std::string& error() const { return _error; }

    // The document element, or null when nothing is loaded.
    const XmlNode* documentElement() const;
    // The top-level nodes (the declaration is not one), in document order.
    const std::vector<std::unique_ptr<XmlNode>>& topLevelNodes() const;

private:
    std::unique_ptr<XmlNode> _root;  // the document node
    std::string _error;
};

}  // namespace Engine
