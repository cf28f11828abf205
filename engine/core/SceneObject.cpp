// Scene objects: creation, activation, finding and messages.
#include "engine/core/SceneObject.h"

#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"

namespace Engine {

const TypeInfo& SceneObject::Type() {
    static const auto info = TypeInfo::Define<SceneObject>("SceneObject");
    return info;
}

// The handle is looked up on each call, so a Scene value kept after its record has gone, or with
// no engine running, answers false instead of pointing at freed data.
bool Scene::IsValid() const { return World::current() && World::current()->FindScene(handle) != nullptr; }

const std::string& Scene::name() const {
    // Gives the reference something lasting to point at when there is no record; otherwise it
    // refers into the world's own record and is good only as long as that record is.
    static const std::string none;
    const auto* record = World::current() ? World::current()->FindScene(handle) : nullptr;
    return record ? record->name : none;
}

bool Scene::isLoaded() const {
    const auto* record = World::current() ? World::current()->FindScene(handle) : nullptr;
    // A record can exist with its loaded flag still false, so a scene can be valid without being
    // loaded.
    return record && record->loaded;
}

SceneObject::SceneObject(std::string name) : Object(std::move(name)) {}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(std::string name) {
    FAIL_IF_V(!World::current(), nullptr, "SceneObject::Create called with no engine running");
    World& world = World::Get();
    return world.CreateObject(std::move(name), world.activeScene());
}

SceneObject* SceneObject::CreateTemplate(std::string name) {
    FAIL_IF_V(!World::current(), nullptr, "SceneObject::CreateTemplate called with no engine running");
    return World::Get().CreateObject(std::move(name), World::AssetStoreScene);
}

// Being a template is nothing but living in the asset store scene; no separate flag has to be kept
// in step.
bool SceneObject::isTemplate() const { return _scene == World::AssetStoreScene; }

SceneObject* SceneObject::parentObject() const {
    Transform* parent = _transform->parent();
    return parent ? parent->sceneObject() : nullptr;
}

void SceneObject::SetActive(bool value) {
    if (_activeSelf == value) return;
    // Read before the flag changes, to compare the effective state on both sides. Under an
    // inactive parent, SetActive(false) changes the object's own flag, but activeInHierarchy is
    // false before and after, so the subtree is not refreshed.
    bool was = activeInHierarchy();
    _activeSelf = value;
    if (was != activeInHierarchy() && World::current()) World::Get().RefreshSubtree(this);
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    FAIL_IF_V(!component, nullptr, "AddComponent: no component");
    FAIL_IF_V(component->_sceneObject, nullptr, "AddComponent: the component belongs to another object");
    Component* raw = component.get();
    Attach(std::move(component));
    return raw;
}

// Both AddComponent forms end here. _components keeps the order for look-ups while _owned holds
// the lifetime, so a component must be entered in both. The world is told last because Awake and
// OnEnable may run inside that call, and they need the owner set and the component findable.
void SceneObject::Attach(std::unique_ptr<Component> component) {
    // Taken before the move below, which leaves the parameter null.
    Component* raw = component.get();
    raw->_sceneObject = this;
    _components.push_back(raw);
    // The cached receivers were found without this component; an entry kept for a name nobody
    // answered would go on hiding it.
    ForgetReceivers();
    _owned.push_back(std::move(component));
    if (World::current()) World::Get().OnComponentAttached(raw);
}

namespace {

// The objects a send reaches, taken before any receiver runs. The lists are kept for reuse, one per depth of sends
// made from inside receivers, so a send allocates nothing once they have grown.
class Targets {
public:
    Targets() : _list(Acquire()) {}
    ~Targets() {
        // Emptied before the depth drops, since the next send at this depth takes the list as it
        // finds it. Clearing keeps the capacity, which is what spares later sends the allocation.
        _list.clear();
        --Depth();
    }
    // A copy would share the list and lower the depth a second time when destroyed.
    Targets(const Targets&) = delete;
    Targets& operator=(const Targets&) = delete;

    // Stored as a Ref, not a bare pointer, because a receiver may destroy an object that is still
    // waiting for its turn.
    void push_back(SceneObject* object) { _list.emplace_back(object); }
    auto begin() const { return _list.begin(); }
    auto end() const { return _list.end(); }

private:
    // Each list sits behind its own pointer, so adding one for a deeper send moves only the
    // pointers and the references held by the outer sends stay good.
    static std::vector<std::unique_ptr<std::vector<Ref<SceneObject>>>>& Lists() {
        static std::vector<std::unique_ptr<std::vector<Ref<SceneObject>>>> lists;
        return lists;
    }
    static std::size_t& Depth() {
        static std::size_t depth = 0;
        return depth;
    }
    // Takes the list of the current depth and raises the depth. The first send finds depth 0 and
    // no lists, adds lists[0] and leaves depth 1; a send from one of its receivers finds depth 1
    // equal to the size 1 and adds lists[1]. Once both are done, the next send uses lists[0]
    // again. This relies on Targets being locals, released in reverse order.
    static std::vector<Ref<SceneObject>>& Acquire() {
        auto& lists = Lists();
        if (Depth() == lists.size()) lists.push_back(std::make_unique<std::vector<Ref<SceneObject>>>());
        return *lists[Depth()++];
    }

    std::vector<Ref<SceneObject>>& _list;
};

// The object and its active descendants, depth first, each before its children.
void CollectActive(SceneObject* object, Targets& targets) {
    // An inactive object ends the walk for its whole branch, as nothing below it can be active in
    // the hierarchy.
    if (!object->activeInHierarchy()) return;
    targets.push_back(object);
    for (Transform* child : object->transform()->children()) CollectActive(child->sceneObject(), targets);
}

bool DeliverToAll(const Targets& targets, std::string_view name, int nameId, const Argument& argument) {
    World* world = World::current();
    // A name nobody interned can have no receiver, so no object is visited; the false still lets
    // the caller report a missing receiver.
    if (!world || nameId == NoMessageName) return false;
    bool answered = false;
    // Deliver stands left of the || so that it runs for every target; the other way round, the
    // first answer would stop the rest. A target destroyed by an earlier receiver comes back null
    // and is skipped.
    for (const auto& ref : targets)
        if (SceneObject* o = ref.get()) answered = world->Deliver(o, name, nameId, argument) || answered;
    return answered;
}

}  // namespace

void SceneObject::BroadcastMessageById(int nameId, std::string_view name, const Argument& argument,
                                       SendMessageOptions options) {
    Targets targets;
    CollectActive(this, targets);
    // The targets are fixed by now, so a child added by a receiver misses this message. The answer
    // is for the send as a whole: one receiver anywhere is enough to prevent the report.
    bool answered = DeliverToAll(targets, name, nameId, argument);
    if (!answered && options == SendMessageOptions::RequireReceiver) World::ReportNoReceiver(name);
}

void SceneObject::SendMessageUpwardsById(int nameId, std::string_view name, const Argument& argument,
                                         SendMessageOptions options) {
    Targets targets;
    // Ancestors are gathered whatever their active state, nearest first, unlike the broadcast's
    // walk down.
    for (SceneObject* o = this; o; o = o->parentObject()) targets.push_back(o);
    bool answered = DeliverToAll(targets, name, nameId, argument);
    if (!answered && options == SendMessageOptions::RequireReceiver) World::ReportNoReceiver(name);
}

void SceneObject::SendMessageToAllById(int nameId, std::string_view name, const Argument& argument,
                                       SendMessageOptions options) {
    FAIL_IF(!World::current(), "SendMessageToAll called with no engine running");
    World& world = World::Get();
    Targets targets;
    // Gathered first because a receiver may create objects, and the world's list must not change
    // while it is being walked. Slots in it can be null.
    for (const auto& o : world.objects())
        if (o && world.IsFindable(o.get())) targets.push_back(o.get());
    bool answered = DeliverToAll(targets, name, nameId, argument);
    if (!answered && options == SendMessageOptions::RequireReceiver) World::ReportNoReceiver(name);
}

void SceneObject::BroadcastMessage(const MessageName& name, const Argument& argument, SendMessageOptions options) {
    BroadcastMessageById(name.id(), name.name(), argument, options);
}
void SceneObject::BroadcastMessage(std::string_view name, const Argument& argument, SendMessageOptions options) {
    // The text is resolved to its id at every call, where the MessageName form already carries it.
    BroadcastMessageById(MessageNameId(name), name, argument, options);
}

void SceneObject::SendMessageUpwards(const MessageName& name, const Argument& argument, SendMessageOptions options) {
    SendMessageUpwardsById(name.id(), name.name(), argument, options);
}
void SceneObject::SendMessageUpwards(std::string_view name, const Argument& argument, SendMessageOptions options) {
    SendMessageUpwardsById(MessageNameId(name), name, argument, options);
}

void SceneObject::SendMessageToAll(const MessageName& name, const Argument& argument, SendMessageOptions options) {
    SendMessageToAllById(name.id(), name.name(), argument, options);
}
void SceneObject::SendMessageToAll(std::string_view name, const Argument& argument, SendMessageOptions options) {
    SendMessageToAllById(MessageNameId(name), name, argument, options);
}

SceneObject* SceneObject::Find(std::string_view name) {
    if (!World::current()) return nullptr;
    World& world = World::Get();
    // A linear walk of the world's list, so with duplicate names the earliest in the list wins;
    // the cheap name test comes before the world's own check.
    for (const auto& o : world.objects())
        if (o && o->name() == name && world.IsFindable(o.get())) return o.get();
    return nullptr;
}

SceneObject* SceneObject::FindWithTag(std::string_view tag) {
    // Gathers every match to return one, so it costs a full walk even when the first object fits.
    auto all = FindObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

std::vector<SceneObject*> SceneObject::FindObjectsWithTag(std::string_view tag) {
    std::vector<SceneObject*> found;
    if (!World::current()) return found;
    World& world = World::Get();
    for (const auto& o : world.objects())
        if (o && o->_tag == tag && world.IsFindable(o.get())) found.push_back(o.get());
    return found;
}

std::vector<Component*> AllSceneComponents(bool includeInactive) {
    std::vector<Component*> found;
    if (!World::current()) return found;
    for (const auto& o : World::Get().objects()) {
        // Templates are left out even when inactive objects are asked for.
        if (!o || o->isTemplate() || (!includeInactive && !o->activeInHierarchy())) continue;
        for (Component* c : o->components()) found.push_back(c);
    }
    return found;
}

std::vector<Component*> SceneComponentsInTypeRange(Detail::TypeRange range, bool includeInactive) {
    if (!World::current()) return {};
    return World::Get().ComponentsInTypeRange(range, includeInactive);
}

SceneObject* Instantiate(const SceneObject* original) {
    FAIL_IF_V(!World::current(), nullptr, "Instantiate called with no engine running");
    // The null position and rotation tell the world that the caller gave none.
    return World::Get().Instantiate(original, nullptr, nullptr, nullptr, false);
}

SceneObject* Instantiate(const SceneObject* original, const Vector3& position, const Quaternion& rotation,
                         Transform* parent) {
    FAIL_IF_V(!World::current(), nullptr, "Instantiate called with no engine running");
    // The addresses are of the caller's arguments, which outlive the call; a given pose always
    // goes with worldPositionStays false.
    return World::Get().Instantiate(original, &position, &rotation, parent, false);
}

SceneObject* Instantiate(const SceneObject* original, Transform* parent, bool worldPositionStays) {
    FAIL_IF_V(!World::current(), nullptr, "Instantiate called with no engine running");
    return World::Get().Instantiate(original, nullptr, nullptr, parent, worldPositionStays);
}

}  // namespace Engine
