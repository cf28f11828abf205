// BuildConfig: the named list of text settings by key that one build runs with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DataAsset.h"

namespace Engine {
class TypeInfo;
}

// Values are read and written in the invariant form whatever the device's language: a comma-decimal device must not
// read "1.5" as 15. Booleans are true or false in any letter case, integers decimal, floats with a '.' and an
// optional exponent; blanks around a value are allowed.
class BuildConfig : public Engine::DataAsset {
public:
    struct Item {
        std::string key;
        std::string val;

        static const Engine::TypeInfo& Type();
    };

    const std::string& name() const { return _name; }

    // The first item whose key is exactly `key` (case-sensitive), or null. The pointer holds until the list changes.
    Item* GetItem(std::string_view key);
    const Item* GetItem(std::string_view key) const;
    // That item, or a new one with the key and no value added at the end.
    Item& GetOrCreateItem(std::string_view key);
    bool HasKey(std::string_view key) const;
    // Removes the first item with the key, if any.
    void DeleteKey(std::string_view key);

    // A missing key reads the default; a value that does not parse reads false or 0 (with a warning).
    bool GetBool(std::string_view key, bool defaultValue = false) const;
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

    // For build tools: "True" or "False", the decimal integer, the float's shortest text, the text.
    void SetBool(std::string_view key, bool val);
    void SetInt(std::string_view key, int val);
    void SetFloat(std::string_view key, float val);
    void SetString(std::string_view key, std::string_view val);

    static const Engine::TypeInfo& Type();

private:
    std::string _name;
    std::vector<Item> _items;
};
