// Message names: each text is interned once as a small number, which the receivers tables index by. A call site
// names its message with Msg<"OnDeath">, resolved on its first send and then a number; names that come from data
// (animation events, GUI buttons, remote calls) go by text and are looked up in the same table.
#pragma once

#include <cstddef>
#include <string_view>

namespace Engine {

// The id of a name nobody interned: it reaches no receiver.
constexpr int NoMessageName = -1;
// The name's id, or NoMessageName when it was never interned (looking up does not intern).
int MessageNameId(std::string_view name);
// The name's id, interning it first when new; ids count up from 0.
int InternMessageName(std::string_view name);
// The text of an interned id; it lives as long as the program.
std::string_view MessageNameText(int id);

// A message name resolved to its id.
class MessageName {
public:
    explicit MessageName(std::string_view name) : _id(InternMessageName(name)), _name(MessageNameText(_id)) {}

    int id() const { return _id; }
    std::string_view name() const { return _name; }

private:
    int _id;
    std::string_view _name;
};

namespace Detail {

// A string literal as a template argument.
template <std::size_t N>
struct MessageLiteralText {
    constexpr MessageLiteralText(const char (&literal)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            text[i] = literal[i];
    }
    constexpr std::string_view view() const { return {text, N - 1}; }
    char text[N]{};
};

template <MessageLiteralText Text>
struct MessageLiteral {
    // Interned on the first use, whenever that is: before any receiver registers, even from a static initialiser.
    operator const MessageName&() const {
        static const MessageName name(Text.view());
        return name;
    }
};

}  // namespace Detail

// The message name for a literal, resolved once: target->SendMessage(Msg<"OnDeath">, info).
template <Detail::MessageLiteralText Text>
inline constexpr Detail::MessageLiteral<Text> Msg{};

}  // namespace Engine
