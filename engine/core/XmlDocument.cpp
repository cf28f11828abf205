// The XML document reader on pugixml: the parsed tree is copied into plain nodes the callers own.
#include "engine/core/XmlDocument.h"

#include <pugixml.hpp>

namespace Engine {
namespace {

// Turns XML text into a tree of nodes that hold their own strings, and answers look-ups on that
// tree. Parse lets pugixml read the text, copies the result one element at a time and installs the
// tree only when the copy is complete, so documentElement and topLevelNodes see a whole document
// or none. The node pointers and list references handed out point into that tree and stop being
// valid at the next Parse.
XmlNode::Kind KindOf(pugi::xml_node_type type) {
    switch (type) {
        case pugi::node_element: return XmlNode::Kind::Element;
        case pugi::node_pcdata:
        case pugi::node_cdata: return XmlNode::Kind::Text;
        case pugi::node_comment: return XmlNode::Kind::Comment;
        default: return XmlNode::Kind::Other;
    }
}

}  // namespace

const std::string* XmlNode::Attribute(std::string_view attributeName) const {
    for (const auto& attribute : _attributes)
        if (attribute.name == attributeName) return &attribute.value;
    return nullptr;
}

std::vector<const XmlNode*> XmlNode::ChildElements() const {
    std::vector<const XmlNode*> elements;
    for (const auto& child : _children)
        if (child->isElement()) elements.push_back(child.get());
    return elements;
}

// Child elements are passed over, not descended into: "a<b>x</b>c" gives "ac".
std::string XmlNode::InnerText() const {
    std::string text;
    for (const auto& child : _children)
        if (child->kind() == Kind::Text) text += child->value();
    return text;
}

bool XmlDocument::Parse(std::string_view text) {
    // Dropped before parsing, so a failed Parse leaves nothing loaded rather than the previous
    // document.
    _root.reset();
    _error.clear();
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_comments, pugi::encoding_utf8);
    if (!result) {
        _error = result.description();
        return false;
    }

    // Copies iteratively, so a deep document cannot exhaust the stack; past the depth cap it is refused.
    auto root = std::make_unique<XmlNode>();
    struct Pending {
        pugi::xml_node from;
        XmlNode* to;
        int depth;
    };
    std::vector<Pending> stack{{document, root.get(), 0}};
    while (!stack.empty()) {
        const Pending at = stack.back();
        stack.pop_back();
        // The document node has depth 0 and the root element depth 1, so an element at depth 256
        // is still copied, while one at 257 refuses the whole document.
        if (at.depth > MaxDepth) {
            _error = "document nested too deeply";
            return false;
        }
        for (pugi::xml_node child = at.from.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_declaration || child.type() == pugi::node_doctype) continue;
            auto node = std::make_unique<XmlNode>();
            node->_kind = KindOf(child.type());
            if (node->isElement()) {
                node->_name = child.name();
                for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute())
                    node->_attributes.push_back({a.name(), a.value()});
                // The raw pointer survives the move below, since moving a unique_ptr leaves the
                // node in place. Elements are visited last first, but siblings keep document order
                // because they are appended here, while their parent is walked.
                stack.push_back({child, node.get(), at.depth + 1});
            } else {
                node->_value = child.value();
            }
            at.to->_children.push_back(std::move(node));
        }
    }
    _root = std::move(root);
    return true;
}

const XmlNode* XmlDocument::documentElement() const {
    if (!_root) return nullptr;
    for (const auto& node : _root->_children)
        if (node->isElement()) return node.get();
    return nullptr;
}

const std::vector<std::unique_ptr<XmlNode>>& XmlDocument::topLevelNodes() const {
    // Static, so the reference returned when nothing is loaded stays valid.
    static const std::vector<std::unique_ptr<XmlNode>> none;
    return _root ? _root->_children : none;
}

}  // namespace Engine
