// JSON: the game's own small reader of a JSON object text into nested tables and lists. It reads what it recognises
// and lets everything else pass: numbers, true, false and null stay texts with the blanks around them, and nothing
// is unescaped.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct JsonTable;
struct JsonList;

// One value: a text, a table or a list.
struct JsonValue {
    std::variant<std::string, std::unique_ptr<JsonTable>, std::unique_ptr<JsonList>> value;

    JsonValue();
    JsonValue(std::string text);
    JsonValue(std::unique_ptr<JsonTable> table);
    JsonValue(std::unique_ptr<JsonList> list);
    JsonValue(JsonValue&&) noexcept;
    JsonValue& operator=(JsonValue&&) noexcept;
    ~JsonValue();

    const std::string* text() const { return std::get_if<std::string>(&value); }
    const JsonTable* table() const;
    const JsonList* list() const;
};

struct JsonTable {
    std::map<std::string, JsonValue, std::less<>> entries;
    // The value under the key, or null.
    const JsonValue* Find(std::string_view key) const;
};

struct JsonList {
    std::vector<JsonValue> items;
};

// Nothing in the game parses JSON this way (its content files go through the engine's readers), so this is a plain
// class and not a component placed in a scene.
class JSON {
public:
    // Inputs bigger than this are refused (an empty table, logged).
    static constexpr std::size_t MaxInputBytes = 8u << 20;
    // Containers nested deeper than this end the reading there (logged); what was read is kept.
    static constexpr int MaxDepth = 256;

    // The first and last characters are taken as the outer braces and skipped. A closing bracket with nothing
    // open ends the reading there, and unclosed containers are kept as read: the result is always the outer table.
    static JsonTable ParseJSON(std::string_view json);
};
