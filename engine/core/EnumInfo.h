// EnumInfo: an enumeration's registered member names and values, for texts, data files and records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace Engine {

class EnumInfo {
public:
    struct Member {
        std::string name;
        std::int64_t value;
    };

    template <class E>
    class Builder;

    template <class E>
    static Builder<E> Define(std::string name) {
        static_assert(std::is_enum_v<E>);
        return Builder<E>(std::move(name));
    }

    const std::string& name() const { return _name; }
    std::type_index type() const { return _type; }
    const std::vector<Member>& members() const { return _members; }

    // The first member with the value; empty when none has it.
    std::optional<std::string> NameOf(std::int64_t value) const;
    std::optional<std::int64_t> ValueOf(std::string_view memberName) const;

    // The registered table of an enumeration type, or null.
    static const EnumInfo* Find(std::type_index type);
    static const EnumInfo* Find(std::string_view name);
    template <class E>
    static const EnumInfo* Of() {
        return Find(typeid(E));
    }

private:
    EnumInfo(std::string name, std::type_index type) : _name(std::move(name)), _type(type) {}
    std::string _name;
    std::type_index _type;
    std::vector<Member> _members;
};

template <class E>
class EnumInfo::Builder {
public:
    explicit Builder(std::string name) : _info(std::move(name), typeid(E)) {}
    Builder& Value(std::string name, E value) {
        _info._members.push_back({std::move(name), static_cast<std::int64_t>(value)});
        return *this;
    }
    operator EnumInfo() const { return _info; }

private:
    EnumInfo _info;
};

// The member's name, or its number as text when the value has no name (as the platform prints enums).
template <class E>
std::string EnumToString(E value) {
    const auto* info = EnumInfo::Of<E>();
    if (info)
        if (auto name = info->NameOf(static_cast<std::int64_t>(value))) return *name;
    return std::to_string(static_cast<std::int64_t>(value));
}

template <class E>
std::optional<E> EnumParse(std::string_view text) {
    const auto* info = EnumInfo::Of<E>();
    if (!info) return std::nullopt;
    if (auto v = info->ValueOf(text)) return static_cast<E>(*v);
    return std::nullopt;
}

}  // namespace Engine
