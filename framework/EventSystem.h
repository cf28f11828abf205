// EventSystem: a class-wide publish-subscribe bus of events named by a text or an enumeration value.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/Argument.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

// A subscription pairs a listener, an engine object, with one of its handler methods. Handlers are found in the
// listener's registration table: a type registers each handler with .Message(name, &Type::Method), taking no
// parameter or one. Triggering calls every subscribed handler with an array of arguments; a handler with no
// parameter takes none, one with a parameter takes exactly one that it accepts. Listeners that are components are
// also filed under their scene object, so an event can be fired at one object (and its direct children) only.
//
// Misuse fails the call with std::invalid_argument, as in the framework's other generic helpers (the rest of the game
// logs and answers neutrally): a trigger whose arguments do not match a handler (after its error line is logged), a
// missing listener, scene object or event name, a handler that is not in the listener's table, cannot be told apart
// from another of its name, or does not take the parameter its typed form names. An exception thrown by a handler
// reaches the trigger's caller too, and ends that trigger's walk.
//
// Walks go by position over the live list and read its length anew at every step: a subscription added to an event
// while it is triggered is called in the same pass, and removing one shifts the later ones forward, so the one right
// behind it is passed over in that pass. A listener destroyed since it subscribed is passed over.
class EventSystem {
public:
    // An enumeration value as an event name or an argument: equal numbers of two enumerations are different.
    struct EnumValue {
        std::type_index type = typeid(void);
        std::int64_t value = 0;

        template <class E>
        requires std::is_enum_v<E>
        static EnumValue Of(E member) { return {typeid(E), static_cast<std::int64_t>(member)}; }
        // The member's registered name, or its number.
        std::string ToString() const;
        bool operator==(const EnumValue&) const = default;
    };

    // An event's name: a text or an enumeration value, each with its own map.
    struct EventName {
        EventName(std::string text) : text(std::move(text)) {}
        EventName(const char* text) : text(text ? std::string(text) : throw std::invalid_argument("eventName")) {}
        template <class E>
        requires std::is_enum_v<E> EventName(E member) : enumeration(EnumValue::Of(member)) {}

        std::optional<std::string> text;
        std::optional<EnumValue> enumeration;
        std::string ToString() const { return text ? *text : enumeration->ToString(); }
    };

    using Arguments = std::vector<Engine::Argument>;

    // Names a handler with the parameter it must take; subscribing checks the table's entry against it.
    template <class... Parameter>
    requires(sizeof...(Parameter) <= 1) struct Handler {
        std::string methodName;
    };
    using Action = Handler<>;
    using StringParameterDelegate = Handler<std::string>;
    using BoolParameterDelegate = Handler<bool>;
    using IntParameterDelegate = Handler<int>;
    using FloatParameterDelegate = Handler<float>;
    using EnumParameterDelegate = Handler<EnumValue>;
    using SceneObjectParameterDelegate = Handler<Engine::SceneObject*>;
    using EngineObjectParameterDelegate = Handler<Engine::Object*>;

    // One subscription. Two records are equal when all five fields are.
    class EventInfo {
    public:
        EventInfo(std::string eventName, Engine::Object* listener, const Engine::MessageInfo* method);
        EventInfo(EnumValue eventName, Engine::Object* listener, const Engine::MessageInfo* method);

        // Three names for one call of the handler with the arguments.
        void Trigger(const Arguments& arguments) const { Invoke(arguments); }
        void Raise(const Arguments& arguments) const { Invoke(arguments); }
        void Invoke(const Arguments& arguments) const;

        bool operator==(const EventInfo&) const = default;

        std::optional<std::string> eventNameString;    // none for an enumeration-named event
        std::optional<EnumValue> eventNameEnum;        // none for a text-named event
        Engine::Ref<Engine::SceneObject> sceneObject;  // the listener's object when the listener is a component
        Engine::Ref<Engine::Object> objectInfo;        // the listener
        const Engine::MessageInfo* methodInfo = nullptr;
    };

    // The core form: the method is an entry of the listener's registration table (its own type's or a base's).
    static void Subscribe(const EventName& eventName, Engine::Object* methodObject, const Engine::MessageInfo* method);
    // The typed forms: the handler of that name, declared by the listener's type or a base, that takes the named
    // parameter (or none, for Action).
    template <class... Parameter>
    static void Subscribe(const EventName& eventName, Engine::Object* thisObject,
                          const Handler<Parameter...>& callback) {
        Subscribe(eventName, thisObject, FindHandler(thisObject, callback.methodName, ParameterCheck<Parameter...>()));
    }
    // The handler of that name registered by the listener's own type; a base's entries are not searched.
    static void Subscribe(const EventName& eventName, Engine::Object* thisObject, std::string_view methodName);

    // Takes the listener's subscriptions out of the event; a component listener also leaves its object's list for
    // every event, while its subscriptions to other events stay reachable by Trigger.
    static void UnSubscribe(const EventName& eventName, Engine::Object* methodObject);
    // Removes the event with all its subscriptions.
    static void UnSubscribeAll(const EventName& eventName);

    // Calls every subscription of the event with the arguments, in subscription order.
    static void Trigger(const EventName& eventName, const Arguments& parameters = {});
    static void Raise(const EventName& eventName, const Arguments& parameters = {}) { Trigger(eventName, parameters); }
    // Calls, with no arguments, the event's subscriptions made by components on the object.
    static void TriggerOnSceneObject(const EventName& eventName, Engine::SceneObject* go);
    // The same for the object, then for each of its direct children; grandchildren take no part.
    static void TriggerOnSceneObjectAndChildren(const EventName& eventName, Engine::SceneObject* go);

    // Copies in subscription order; empty for an event without subscriptions.
    static std::vector<Engine::Ref<Engine::Object>> GetListeners(const EventName& eventName);
    static std::vector<EventInfo> GetSubscriptions(const EventName& eventName);

    // A C++ type's name as people write it ("int", "std::string", "Engine::SceneObject*"), for error lines.
    static std::string ReadableTypeName(const std::string& typeName);

private:
    struct ParameterTypeCheck {
        bool hasParameter = false;
        std::vector<std::string> acceptedTypes;  // the table's texts of the parameter types that match
        std::string description;
    };

    template <class... Parameter>
    static ParameterTypeCheck ParameterCheck() {
        if constexpr (sizeof...(Parameter) == 0) {
            return {false, {}, "no parameter"};
        } else {
            using P = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<Parameter...>>>;
            ParameterTypeCheck check{true, {typeid(P).name()}, ReadableTypeName(typeid(P).name())};
            // An engine object may be taken by pointer, const pointer or Ref.
            if constexpr (std::is_pointer_v<P>) {
                using O = std::remove_cv_t<std::remove_pointer_t<P>>;
                check.acceptedTypes.push_back(typeid(const O*).name());
                check.acceptedTypes.push_back(typeid(Engine::Ref<O>).name());
            }
            return check;
        }
    }

    static const Engine::MessageInfo* FindHandler(Engine::Object* listener, std::string_view methodName,
                                                  const ParameterTypeCheck& check);
};
