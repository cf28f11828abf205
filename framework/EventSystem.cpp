// The event bus's maps, filing and walks, and its argument checks with their error lines.
#include "framework/EventSystem.h"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/Transform.h"
#include "framework/DebugUtils.h"

using Engine::Argument;
using Engine::MessageInfo;
using Engine::Object;
using Engine::Ref;
using Engine::SceneObject;
using Engine::TypeInfo;

namespace {

using EventInfo = EventSystem::EventInfo;
using EnumValue = EventSystem::EnumValue;
// Held by shared pointer so that a walk keeps its list even when the event is dropped from the map meanwhile.
using EventList = std::shared_ptr<std::vector<EventInfo>>;

struct EnumValueHash {
    std::size_t operator()(const EnumValue& key) const noexcept {
        // The multiplication spreads small neighbouring values over the bits before the type's
        // hash is mixed in. Key equality still compares type and value, so a collision costs only
        // time.
        return key.type.hash_code() ^ (std::hash<std::int64_t>()(key.value) * 0x9E3779B97F4A7C15ull);
    }
};

// A component's subscription is held twice, as separate copies: once under its event and once
// under its scene object. Removal therefore has to deal with both.
struct Maps {
    std::unordered_map<std::string, EventList> stringEvents;
    std::unordered_map<EnumValue, EventList, EnumValueHash> enumEvents;
    std::unordered_map<Ref<SceneObject>, EventList> sceneObjectEvents;
};

// Empty at each engine start.
Maps& State() {
    static Maps maps;
    // A static initializer runs once, so the reset is registered on first use only. The reset
    // drops the maps' hold on the lists; a walk in progress still holds its own.
    static const bool resetAdded = (Engine::EngineLoop::AddReset([] { maps = Maps{}; }), true);
    (void)resetAdded;
    return maps;
}

EventList FindList(const EventSystem::EventName& name) {
    Maps& maps = State();
    // The constructors of EventName fill exactly one of the two names, which is why the
    // enumeration is dereferenced below without a check.
    if (name.text) {
        auto it = maps.stringEvents.find(*name.text);
        return it == maps.stringEvents.end() ? nullptr : it->second;
    }
    auto it = maps.enumEvents.find(*name.enumeration);
    return it == maps.enumEvents.end() ? nullptr : it->second;
}

EventList FindList(SceneObject* go) {
    Maps& maps = State();
    auto it = maps.sceneObjectEvents.find(Ref<SceneObject>(go));
    return it == maps.sceneObjectEvents.end() ? nullptr : it->second;
}

template <class Map, class Key>
void FileUnder(Map& map, const Key& key, const EventInfo& record) {
    // Indexing creates a null list for a new key, which the next branch replaces with a vector
    // holding this one record. An equal record already present is not added again, so subscribing
    // the same handler twice to an event still gives one call per trigger.
    EventList& list = map[key];
    if (!list) {
        list = std::make_shared<std::vector<EventInfo>>(1, record);
    } else if (std::find(list->begin(), list->end(), record) == list->end()) {
        list->push_back(record);
    }
    // Counts the scene objects that have a list, even when the record was filed under an event
    // name.
    DebugUtils::LogDebug("go ", State().sceneObjectEvents.size());
}

void RemoveFromSceneObjectList(const EventInfo& record) {
    // The handle stays at its default when the listener is not a component, and such a record was
    // never filed under an object.
    if (record.sceneObject.handle() == Engine::ObjectHandle{}) return;
    Maps& maps = State();
    auto it = maps.sceneObjectEvents.find(record.sceneObject);
    if (it == maps.sceneObjectEvents.end()) return;
    // Matches on all fields, so the listener's other handlers and events stay. The list itself
    // remains in the map even when this empties it.
    std::erase(*it->second, record);
}

bool NamedBy(const EventInfo& record, const EventSystem::EventName& name) {
    // Compares optionals, so a record named the other way holds no value here and does not match.
    return name.text ? record.eventNameString == name.text : record.eventNameEnum == name.enumeration;
}

std::string EventNameText(const EventInfo& record) {
    return record.eventNameString ? *record.eventNameString : record.eventNameEnum->ToString();
}

// Compares addresses, not names: the method must be the very entry held in the type's table, not a
// copy of it.
bool Declares(const TypeInfo& type, const MessageInfo* method) {
    for (const MessageInfo& m : type.messages())
        if (&m == method) return true;
    return false;
}

}  // namespace

std::string EventSystem::EnumValue::ToString() const {
    // Falls through to the number both when the enumeration is not registered and when it has no
    // name for this value.
    if (const Engine::EnumInfo* info = Engine::EnumInfo::Find(type))
        if (auto name = info->NameOf(value)) return *name;
    return std::to_string(value);
}

std::string EventSystem::ReadableTypeName(const std::string& typeName) {
    int status = 0;
    // The demangler returns a buffer from malloc, hence std::free as the deleter. On failure the
    // raw name is kept.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeName.c_str(), nullptr, nullptr, &status),
                                                     std::free);
    std::string text = status == 0 && demangled ? std::string(demangled.get()) : typeName;
    static const std::string LongString =
        "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
    // Each pass shortens the text, and the replacement does not contain the searched form, so the
    // loop ends once the last occurrence is gone.
    for (std::size_t at = text.find(LongString); at != std::string::npos; at = text.find(LongString))
        text.replace(at, LongString.size(), "std::string");
    return text;
}

// Calling one subscription.

namespace {

// Engine objects go by their registered type's name already; values and records by their C++ type.
std::string SuppliedTypeName(const Argument& argument) {
    if (argument.empty()) return "nothing";
    if (argument.Accepts<Object*>()) return argument.TypeName();
    return EventSystem::ReadableTypeName(argument.TypeName());
}

}  // namespace

void EventSystem::EventInfo::Invoke(const Arguments& arguments) const {
    Object* listener = objectInfo.get();
    // Comes before the argument checks, so a listener that is gone is skipped silently even when
    // the arguments would not fit.
    if (!listener || !methodInfo) return;
    const std::size_t parameterCount = methodInfo->hasParameter ? 1 : 0;
    const bool countMatches = arguments.size() == parameterCount;
    // Counts as a match when the count is wrong, so that the count error is the one reported and
    // arguments[0] is read only when there is exactly one argument.
    const bool typeMatches = !countMatches || parameterCount == 0 || methodInfo->accepts(arguments[0]);
    if (!countMatches || !typeMatches) {
        std::string line = EventNameText(*this);
        line += countMatches ? " - Error Triggering Event (Parameter Type Mismatch) - "
                             : " - Error Triggering Event (Parameter Count Mismatch) - ";
        line += methodInfo->name + "(";
        // The table keeps no parameter names, so each parameter is given by its type alone.
        if (methodInfo->hasParameter) line += ReadableTypeName(methodInfo->parameterType) + ") ";
        line += "- Supplied Arguments: ";
        for (const Argument& argument : arguments) {
            line += SuppliedTypeName(argument) + " ";
        }
        DebugUtils::LogError(line);
        throw std::invalid_argument(countMatches ? "Parameter type mismatch." : "Parameter count mismatch.");
    }
    // A handler without a parameter is still passed an argument, an empty one, because invoke has
    // one signature for both kinds.
    methodInfo->invoke(listener, parameterCount ? arguments[0] : Argument{});
}

EventSystem::EventInfo::EventInfo(std::string eventName, Object* listener, const MessageInfo* method)
    : eventNameString(std::move(eventName)), objectInfo(listener), methodInfo(method) {}

EventSystem::EventInfo::EventInfo(EnumValue eventName, Object* listener, const MessageInfo* method)
    : eventNameEnum(eventName), objectInfo(listener), methodInfo(method) {}

// Subscribing.

void EventSystem::Subscribe(const EventName& eventName, Object* methodObject, const MessageInfo* method) {
    if (!methodObject) throw std::invalid_argument("methodObject");
    if (!method) throw std::invalid_argument("method");
    const TypeInfo* type = TypeInfo::Of(*methodObject);
    bool found = false;
    // Climbs from the listener's own type through its bases. An unregistered type gives a null
    // start, so nothing is found and the call throws.
    for (const TypeInfo* t = type; t && !found; t = t->base())
        found = Declares(*t, method);
    if (!found)
        throw std::invalid_argument("The handler " + method->name + " is not in the registration table of " +
                                    (type ? type->name() : std::string("an unregistered type")));

    EventInfo record = eventName.text ? EventInfo(*eventName.text, methodObject, method)
                                      : EventInfo(*eventName.enumeration, methodObject, method);
    Maps& maps = State();
    if (auto* component = dynamic_cast<Engine::Component*>(methodObject)) {
        // Must be set before either filing: records are compared on all fields, so
        // RemoveFromSceneObjectList could not match the event's copy with the object's copy if
        // only one carried the scene object.
        record.sceneObject = component->sceneObject();
        FileUnder(maps.sceneObjectEvents, record.sceneObject, record);
    }
    if (eventName.text)
        FileUnder(maps.stringEvents, *eventName.text, record);
    else
        FileUnder(maps.enumEvents, *eventName.enumeration, record);
}

void EventSystem::Subscribe(const EventName& eventName, Object* thisObject, std::string_view methodName) {
    if (!thisObject) throw std::invalid_argument("thisObject");
    const TypeInfo* type = TypeInfo::Of(*thisObject);
    const MessageInfo* method = nullptr;
    int matches = 0;
    if (type)
        for (const MessageInfo& m : type->messages())
            if (m.name == methodName) {
                method = &m;
                ++matches;
            }
    // The name alone cannot choose between two entries, for instance one with a parameter and one
    // without, so both are refused. The typed forms can tell those apart by the parameter.
    if (matches > 1) throw std::invalid_argument("Ambiguous match found for " + std::string(methodName));
    if (!method)
        throw std::invalid_argument("No handler " + std::string(methodName) + " is registered by " +
                                    (type ? type->name() : std::string("an unregistered type")));
    Subscribe(eventName, thisObject, method);
}

const MessageInfo* EventSystem::FindHandler(Object* listener, std::string_view methodName,
                                            const ParameterTypeCheck& check) {
    if (!listener) throw std::invalid_argument("thisObject");
    const TypeInfo* type = TypeInfo::Of(*listener);
    // Remembers whether the name turned up at all, to tell a handler with the wrong parameter from
    // one that does not exist.
    bool named = false;
    // Starts at the listener's own type, so its entry wins over a base's fitting entry of the same
    // name. An entry that does not fit does not end the search; a base may still supply one.
    for (const TypeInfo* t = type; t; t = t->base())
        for (const MessageInfo& m : t->messages()) {
            if (m.name != methodName) continue;
            named = true;
            if (m.hasParameter != check.hasParameter) continue;
            if (!m.hasParameter) return &m;
            for (const std::string& accepted : check.acceptedTypes)
                if (m.parameterType == accepted) return &m;
        }
    if (named)
        throw std::invalid_argument("The handler " + std::string(methodName) + " of " + type->name() +
                                    " does not take " + check.description);
    throw std::invalid_argument("No handler " + std::string(methodName) + " is registered by " +
                                (type ? type->name() : std::string("an unregistered type")));
}

// Removing.

void EventSystem::UnSubscribe(const EventName& eventName, Object* methodObject) {
    if (!methodObject) throw std::invalid_argument("methodObject");
    const Ref<Object> listener(methodObject);
    if (EventList list = FindList(eventName)) {
        // The index advances only when nothing was erased, because erasing moves the next record
        // into the current position. A listener with several handlers on the event loses them all.
        for (std::size_t i = 0; i < list->size();) {
            if ((*list)[i].objectInfo == listener) {
                // Copied before the erase, which overwrites or destroys the slot, because the
                // record is still needed to find its twin in the object's list.
                const EventInfo record = (*list)[i];
                list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
                RemoveFromSceneObjectList(record);
            } else {
                ++i;
            }
        }
    }
    // Runs even when the event had no list. It matches on the listener alone, whatever the event,
    // so TriggerOnSceneObject no longer reaches this component until it subscribes again.
    if (auto* component = dynamic_cast<Engine::Component*>(methodObject))
        if (EventList list = FindList(component->sceneObject()))
            std::erase_if(*list, [&](const EventInfo& record) { return record.objectInfo == listener; });
}

void EventSystem::UnSubscribeAll(const EventName& eventName) {
    EventList list = FindList(eventName);
    if (!list) return;
    // The objects' copies go first, found through the event's records; dropping only the map entry
    // would leave them callable through TriggerOnSceneObject.
    for (const EventInfo& record : *list)
        RemoveFromSceneObjectList(record);
    Maps& maps = State();
    // Only the map's hold on the list is dropped, and the vector is not cleared. A Trigger already
    // walking it goes on to call the remaining subscriptions.
    if (eventName.text)
        maps.stringEvents.erase(*eventName.text);
    else
        maps.enumEvents.erase(*eventName.enumeration);
}

// Triggering.

void EventSystem::Trigger(const EventName& eventName, const Arguments& parameters) {
    // Holding the shared pointer for the whole walk keeps the list alive if a handler calls
    // UnSubscribeAll for this event.
    EventList list = FindList(eventName);
    if (!list) return;
    for (std::size_t i = 0; i < list->size(); ++i) {
        // A copy: the handler may change the list, which moves its records.
        const EventInfo record = (*list)[i];
        record.Invoke(parameters);
    }
}

void EventSystem::TriggerOnSceneObject(const EventName& eventName, SceneObject* go) {
    if (!go) throw std::invalid_argument("go");
    EventList list = FindList(go);
    if (!list) return;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const EventInfo record = (*list)[i];
        // The object's list mixes all its events, hence the filter by name. No arguments are
        // passed, so a matching handler that takes a parameter raises the count mismatch error
        // here, though Trigger can call it with one argument.
        if (NamedBy(record, eventName)) record.Invoke({});
    }
}

void EventSystem::TriggerOnSceneObjectAndChildren(const EventName& eventName, SceneObject* go) {
    if (!go) throw std::invalid_argument("go");
    TriggerOnSceneObject(eventName, go);
    // The children as they are now: a handler may move objects about.
    std::vector<Ref<SceneObject>> children;
    // Collected after the object's own handlers have run, so children they add or detach are taken
    // into account.
    for (const Engine::Transform* child : go->transform()->children())
        children.emplace_back(child->sceneObject());
    // A child destroyed by an earlier handler yields null and is skipped; one merely moved to
    // another parent still gets the event.
    for (const Ref<SceneObject>& child : children)
        if (SceneObject* live = child.get()) TriggerOnSceneObject(eventName, live);
}

// Listing.

std::vector<Ref<Object>> EventSystem::GetListeners(const EventName& eventName) {
    // Holds one entry per subscription, so a listener with two handlers on the event appears
    // twice. References to destroyed listeners are not filtered out.
    std::vector<Ref<Object>> listeners;
    if (EventList list = FindList(eventName))
        for (const EventInfo& record : *list)
            listeners.push_back(record.objectInfo);
    return listeners;
}

std::vector<EventSystem::EventInfo> EventSystem::GetSubscriptions(const EventName& eventName) {
    EventList list = FindList(eventName);
    // Returns a copy of the records, so later subscribing or removing does not alter what the
    // caller holds.
    return list ? *list : std::vector<EventInfo>{};
}
