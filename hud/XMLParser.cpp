// The one-pass XML reader and the path walk over its trees.
#include "hud/XMLParser.h"

#include <charconv>
#include <vector>

#include "engine/core/Log.h"
#include "framework/DebugUtils.h"

namespace {

// Reads XML text into a tree of XMLNode in one pass and finds values in that tree by path. Parse
// is a state machine: flags say what the current character belongs to, a stack of parents tracks
// the open elements, and text gathers in a buffer until the next tag's name is complete. GetObject
// walks a path one segment at a time, through Key on a node and by index on a list, and the typed
// getters narrow its result through OfKind. The results point into the tree, so they must not
// outlive it.
constexpr std::string_view CDataStart = "<![CDATA[";

}  // namespace

const std::string* XMLNode::attribute(std::string_view attributeName) const {
    const auto found = _attributes.find(attributeName);
    return found == _attributes.end() ? nullptr : &found->second;
}

const XMLNodeList* XMLNode::children(std::string_view elementName) const {
    const auto found = _children.find(elementName);
    return found == _children.end() ? nullptr : &found->second;
}

XMLNode::Value XMLNode::Key(std::string_view key) const {
    // The reserved keys are tested before the child elements, so a child that is itself named
    // "_name" or "_text" is reached through children(), not by a path.
    if (key == "_name") return _name ? Value(&*_name) : Value();
    // This key succeeds on every node: an element without text gives a pointer to an empty string,
    // not nothing.
    if (key == "_text") return &_text;
    if (key.starts_with('@')) {
        const std::string* value = attribute(key.substr(1));
        return value ? Value(value) : Value();
    }
    const XMLNodeList* list = children(key);
    return list ? Value(list) : Value();
}

XMLNode::Value XMLNode::GetObject(std::string_view path) const {
    Value current = this;
    std::string walked;
    std::size_t start = 0;
    // The bound is inclusive so that an empty last segment is walked too: "a>" looks for an empty
    // index in the list "a" and gives nothing, where "a" gives the list.
    while (start <= path.size()) {
        std::size_t end = path.find('>', start);
        if (end == std::string_view::npos) end = path.size();
        // A text has no keys: a path that runs on past one ends on that text.
        if (std::holds_alternative<const std::string*>(current)) {
            DebugUtils::Log("xml path search truncated. Wanted: ", path, " got: ", walked);
            return current;
        }
        const std::string_view segment = path.substr(start, end - start);
        Value next;
        if (const auto* node = std::get_if<const XMLNode*>(&current)) {
            next = (*node)->Key(segment);
        } else if (const auto* list = std::get_if<const XMLNodeList*>(&current)) {
            std::size_t index = 0;
            const auto [rest, error] = std::from_chars(segment.data(), segment.data() + segment.size(), index);
            // The whole segment must be a number: "3" is an index, while "3x" and "-1" leave next
            // empty and end the walk below.
            if (error == std::errc() && rest == segment.data() + segment.size() && !segment.empty() &&
                index < (*list)->size())
                next = (**list)[index].get();
        }
        if (std::holds_alternative<std::monostate>(next)) {
            DebugUtils::Log("xml path search truncated. Wanted: ", path, " got: ", walked);
            return {};
        }
        walked += ">";
        walked += segment;
        current = next;
        // After the last segment end equals the path's size, so start goes one past it and the
        // loop stops.
        start = end + 1;
    }
    return current;
}

namespace {

template <class T>
const T* OfKind(const XMLNode::Value& value, std::string_view path, const char* kind) {
    // An empty value was already logged by GetObject, so only a value of the wrong kind is logged
    // as an error here.
    if (std::holds_alternative<std::monostate>(value)) return nullptr;
    if (const auto* typed = std::get_if<const T*>(&value)) return *typed;
    Engine::Debug::LogError("xml path " + std::string(path) + " is not a " + kind);
    return nullptr;
}

}  // namespace

const XMLNodeList* XMLNode::GetNodeList(std::string_view path) const {
    return OfKind<XMLNodeList>(GetObject(path), path, "node list");
}

const XMLNode* XMLNode::GetNode(std::string_view path) const {
    // A child's name alone gives a list, even when it holds one element. A node needs an index
    // after it: "entries>0", not "entries".
    return OfKind<XMLNode>(GetObject(path), path, "node");
}

const std::string* XMLNode::GetValue(std::string_view path) const {
    return OfKind<std::string>(GetObject(path), path, "value");
}

XMLNode XMLParser::Parse(std::string_view content) const {
    XMLNode root;
    if (content.size() > MaxInputBytes) {
        Engine::Debug::LogError("XMLParser: refused a text of " + std::to_string(content.size()) + " bytes");
        return root;
    }
    bool inPI = false, inComment = false, inCData = false, inTag = false;
    bool collectingName = false, collectingAttrName = false, collectingAttrValue = false, inQuotes = false;
    bool attributePending = false;  // an attribute name has been started and not stored
    std::string text, nodeName, attrName, attrValue;
    XMLNode* current = &root;
    // The raw pointers stay good while the tree grows, because the lists own their nodes through
    // unique_ptr: a list that reallocates moves the pointers, not the nodes.
    std::vector<XMLNode*> parents;

    const std::size_t length = content.size();
    // Past the end this gives 'x', which is no delimiter, so looking ahead near the end of the
    // text never completes a marker.
    const auto at = [&](std::size_t i) { return i < length ? content[i] : 'x'; };
    const auto flushText = [&] {
        if (!text.empty()) current->_text += text;
        text.clear();
    };
    const auto storeAttribute = [&] {
        // An attribute given twice keeps its last value, and one without a value, as in <a b>, is
        // stored with an empty text.
        if (attributePending) current->_attributes[attrName] = attrValue;
        attributePending = false;
        attrName.clear();
        attrValue.clear();
    };
    // False when there is no open element to close: the reading stops there.
    const auto closeElement = [&] {
        if (parents.empty()) {
            Engine::Debug::LogWarning("XMLParser: a closing tag with no open element; the rest is not read");
            return false;
        }
        current = parents.back();
        parents.pop_back();
        return true;
    };

    for (std::size_t i = 0; i < length; ++i) {
        const char c = content[i];
        const char next = at(i + 1);
        const char afterNext = at(i + 2);
        const char previous = i > 0 ? content[i - 1] : 'x';

        if (inPI) {
            if (c == QMARK && next == GT) {
                inPI = false;
                ++i;
            }
            continue;
        }
        if (!inQuotes && c == LT && next == QMARK) {
            inPI = true;
            continue;
        }
        if (inComment) {
            if (previous == DASH && c == DASH && next == GT) {
                inComment = false;
                ++i;
            }
            continue;
        }
        if (!inQuotes && c == LT && next == EXCLAMATION) {
            if (i + CDataStart.size() < length && content.substr(i, CDataStart.size()) == CDataStart) {
                inCData = true;
                // The marker has nine characters: adding eight lands on its last one, and the
                // loop's own step moves on to the first character of the content.
                i += CDataStart.size() - 1;
            } else {
                inComment = true;
            }
            continue;
        }
        if (inCData) {
            if (c == SQR && next == SQR && afterNext == GT) {
                inCData = false;
                i += 2;
            } else {
                // CDATA goes into the same buffer as ordinary text, so the two join in order, and
                // a '<' in it starts no tag.
                text += c;
            }
            continue;
        }
        if (!inTag) {
            if (c == LT) {
                inTag = true;
                collectingName = true;
                nodeName.clear();
            } else {
                text += c;
            }
            continue;
        }
        if (collectingName) {
            if ((c == SPACE || c == GT) && !nodeName.empty()) {
                collectingName = false;
                // The flush must come before current changes: text ahead of an opening tag belongs
                // to the parent, and text ahead of a closing tag to the element being closed.
                flushText();
                // The name after the slash is not compared with the open element: a closing tag
                // closes the innermost one.
                if (nodeName.front() == SLASH) {
                    if (!closeElement()) return root;
                } else {
                    // The stack's size is the number of elements already open, so 256 can nest and
                    // the 257th stops the reading.
                    if (static_cast<int>(parents.size()) >= MaxDepth) {
                        Engine::Debug::LogWarning("XMLParser: elements nested deeper than " +
                                                  std::to_string(MaxDepth) + "; the rest is not read");
                        return root;
                    }
                    auto node = std::make_unique<XMLNode>();
                    node->_name = nodeName;
                    // The address is taken before the move below, which leaves node empty.
                    XMLNode* opened = node.get();
                    current->_children[nodeName].push_back(std::move(node));
                    parents.push_back(current);
                    current = opened;
                }
                nodeName.clear();
                // After a blank the tag stays open, and the characters that follow are read as
                // attributes.
                if (c == GT) inTag = false;
            } else {
                nodeName += c;
            }
            continue;
        }
        if (!inQuotes) {
            if (c == SLASH && next == GT) {
                // The attribute is stored before the element closes, since storeAttribute writes
                // to current: the other way round, the last attribute of <a b="1" /> would land on
                // the parent.
                storeAttribute();
                collectingAttrName = collectingAttrValue = false;
                inTag = false;
                ++i;
                if (!closeElement()) return root;
                continue;
            }
            if (c == GT) {
                storeAttribute();
                collectingAttrName = collectingAttrValue = false;
                inTag = false;
                continue;
            }
        }
        if (collectingAttrName) {
            if (c == SPACE || c == EQUALS) {
                collectingAttrName = false;
                collectingAttrValue = true;
            } else {
                attrName += c;
            }
            continue;
        }
        if (collectingAttrValue) {
            // Between quotes '<', '>', '/' and blanks are plain characters of the value, because
            // the checks above that react to them test inQuotes first.
            if (c == QUOTE) {
                if (inQuotes) {
                    inQuotes = false;
                    collectingAttrValue = false;
                    storeAttribute();
                } else {
                    inQuotes = true;
                }
            } else if (inQuotes) {
                attrValue += c;
            } else if (c == SPACE) {
                collectingAttrValue = false;
                storeAttribute();
            }
            continue;
        }
        if (c == SPACE) continue;
        // The first character that is not a blank opens a name. In id="7" the 'i' is taken here,
        // 'd' is added above, '=' switches to the value, and the closing quote stores "7" under
        // "id".
        collectingAttrName = true;
        attributePending = true;
        attrName.assign(1, c);
        attrValue.clear();
    }
    // Text that ends with elements still open is not an error: they stay in the tree as far as
    // they were read.
    return root;
}
