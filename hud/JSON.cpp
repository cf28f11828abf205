// The one-pass JSON reader.
#include "hud/JSON.h"

#include <utility>

#include "engine/core/Log.h"

// Builds nested tables and lists from a text in one forward scan, without recursion. ParseJSON
// gathers characters into a token, and the colons, commas and brackets outside strings decide
// whether it becomes a key or a value. The tree owns its containers through unique_ptr, while the
// scan moves about in it with raw pointers. JsonValue's special members are defined here because
// the header only forward-declares JsonTable and JsonList at that point, and destroying a
// unique_ptr needs the complete type.
JsonValue::JsonValue() = default;
JsonValue::JsonValue(std::string text) : value(std::move(text)) {}
JsonValue::JsonValue(std::unique_ptr<JsonTable> table) : value(std::move(table)) {}
JsonValue::JsonValue(std::unique_ptr<JsonList> list) : value(std::move(list)) {}
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
JsonValue::~JsonValue() = default;

const JsonTable* JsonValue::table() const {
    // get_if gives null when the value holds another alternative, so callers can test the kind by
    // calling this.
    const auto* held = std::get_if<std::unique_ptr<JsonTable>>(&value);
    return held ? held->get() : nullptr;
}

const JsonList* JsonValue::list() const {
    const auto* held = std::get_if<std::unique_ptr<JsonList>>(&value);
    return held ? held->get() : nullptr;
}

// The map's std::less<> lets the view be compared directly, without building a string. The result
// points into the table and lasts only as long as that entry.
const JsonValue* JsonTable::Find(std::string_view key) const {
    const auto found = entries.find(key);
    return found == entries.end() ? nullptr : &found->second;
}

JsonTable JSON::ParseJSON(std::string_view json) {
    JsonTable root;
    if (json.size() > MaxInputBytes) {
        Engine::Debug::LogError("JSON: refused a text of " + std::to_string(json.size()) + " bytes");
        return root;
    }
    // The open container is a table or a list; the stack holds the ones around it.
    using Container = std::variant<JsonTable*, JsonList*>;
    Container current = &root;
    std::vector<Container> stack;
    std::string key, token;
    bool inString = false, stringRead = false;

    const auto store = [&](JsonValue value) {
        if (auto* list = std::get_if<JsonList*>(&current)) {
            (*list)->items.push_back(std::move(value));
        } else {
            // A repeated key replaces the earlier value, so the last one wins.
            std::get<JsonTable*>(current)->entries[key] = std::move(value);
            key.clear();
        }
    };
    // A value is pending when its token has characters or a string was read (an empty string counts).
    const auto storePending = [&] {
        // A comma directly after a closing bracket finds an empty token and a cleared flag, so the
        // container just closed is not followed by an extra empty text.
        if (!token.empty() || stringRead) store(JsonValue(std::move(token)));
        token.clear();
        stringRead = false;
    };
    const auto open = [&](auto container) {
        // The pointer is taken before the move empties the unique_ptr. It stays valid when a list
        // grows, since only the owning pointers move and not the container they own.
        auto* raw = container.get();
        store(JsonValue(std::move(container)));
        stack.push_back(current);
        current = raw;
    };

    // Written as i + 1 < size because size - 1 would wrap round on an empty text. For {"a":1},
    // seven characters, the scan visits indexes 1 to 5.
    for (std::size_t i = 1; i + 1 < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '"') {
                inString = false;
                stringRead = true;
            } else {
                token += c;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                // Drops the blanks gathered since the last separator, so a space between a colon
                // and the opening quote does not enter the text.
                token.clear();
                break;
            case '{':
            case '[':
                // The outer table is not on the stack when the first container opens, so 256
                // levels fit inside it and the 257th is refused. The limit also bounds the
                // recursion when the nested owners are destroyed.
                if (static_cast<int>(stack.size()) >= MaxDepth) {
                    Engine::Debug::LogWarning("JSON: containers nested deeper than " + std::to_string(MaxDepth) +
                                              "; the rest is not read");
                    return root;
                }
                if (c == '{')
                    open(std::make_unique<JsonTable>());
                else
                    open(std::make_unique<JsonList>());
                break;
            case ':':
                key = std::move(token);
                token.clear();
                break;
            case ',':
                storePending();
                break;
            case ']':
            case '}':
                // The last value has no comma after it and belongs to the container being closed,
                // so it is stored before current steps back out.
                storePending();
                if (stack.empty()) {
                    Engine::Debug::LogWarning("JSON: a closing bracket with nothing open; the rest is not read");
                    return root;
                }
                current = stack.back();
                stack.pop_back();
                break;
            default:
                token += c;
        }
    }
    // The outer closing brace is never scanned, so the outer table's last value is still pending
    // here.
    storePending();
    return root;
}
