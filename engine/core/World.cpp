// The running engine: object ownership, activation, destruction, copies, messages and the frame's phases.
#include "engine/core/World.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "engine/core/Application.h"
#include "engine/core/Census.h"
#include "engine/core/Log.h"
#include "engine/core/MessageName.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

World* World::_current = nullptr;
int World::_buildingScene = -1;

namespace {

// Preorder walk of a subtree; no game code runs during it.
void CollectSubtree(SceneObject* root, std::vector<SceneObject*>& out) {
    out.push_back(root);
    for (Transform* child : root->transform()->children())
        CollectSubtree(child->sceneObject(), out);
}

// A component reads as going once it or its object is: every part of a going object is marked with it.
bool IsGoing(const Component* c) {
    return c->isDestroyed();
}

// The components of an object as they are now, for a walk that runs game code.
using ComponentSnapshot = Detail::SmallList<Ref<Component>, 16>;

void Snapshot(const SceneObject* object, ComponentSnapshot& refs) {
    for (Component* c : object->components())
        refs.push_back(Ref<Component>(c));
}

constexpr int FixedUpdateList = 0;
constexpr int UpdateList = 1;
constexpr int LateUpdateList = 2;
constexpr FrameCall ListCalls[] = {FrameCall::FixedUpdate, FrameCall::Update, FrameCall::LateUpdate};

}  // namespace

World& World::Get() {
    return *_current;
}

World::World(const EngineSettings& settings) : _settings(settings), _scheduler(std::make_unique<Scheduler>(*this)) {
    _current = this;
    _scenes.push_back({AssetStoreScene, "AssetStore", false});
    _scenes.push_back({PersistentScene, "DontDestroyOnLoad", true});
    _activeScene = CreateScene("Untitled");
}

World::~World() {
    if (_current == this) _current = nullptr;
}

SceneObject* World::CreateObject(std::string name, int scene) {
    auto object = std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
    SceneObject* raw = object.get();
    raw->_scene = scene;
    auto transform = std::unique_ptr<Transform>(new Transform());
    transform->_sceneObject = raw;
    raw->_transform = transform.get();
    raw->_components.push_back(transform.get());
    ListByType(transform.get());
    raw->_owned.push_back(std::move(transform));
    raw->_slot = _objects.size();
    _objects.push_back(std::move(object));
    return raw;
}

// A behaviour joins the list of each frame call its type overrides (all of them when its type is not registered),
// so the frame never calls an empty method.
void World::AddBehaviour(Behaviour* b) {
    b->_slot = static_cast<std::uint32_t>(_behaviours.size());
    _behaviours.push_back(b);
    const TypeInfo* info = b->typeInfo();
    const unsigned calls = info ? info->frameCalls() : AllFrameCalls;
    for (int k = 0; k < 3; ++k) {
        if (!(calls & static_cast<unsigned>(ListCalls[k]))) continue;
        b->_callSlot[k] = static_cast<std::uint32_t>(_callLists[k].size());
        _callLists[k].push_back(b);
    }
}

void World::RemoveBehaviour(Behaviour* b) {
    if (b->_slot < _behaviours.size() && _behaviours[b->_slot] == b) _behaviours[b->_slot] = nullptr;
    for (int k = 0; k < 3; ++k) {
        auto& list = _callLists[k];
        if (b->_callSlot[k] < list.size() && list[b->_callSlot[k]] == b) list[b->_callSlot[k]] = nullptr;
    }
    _dirty = true;
}

void World::ListByType(Component* component) {
    ByType& entry = _byType[component->typeInfo()];
    component->_byTypeKey = component->typeInfo();
    component->_byTypeSlot = static_cast<std::uint32_t>(entry.list.size());
    entry.list.push_back(component);
}

void World::UnlistByType(Component* component) {
    const auto found = _byType.find(component->_byTypeKey);
    if (found == _byType.end()) return;
    auto& list = found->second.list;
    if (component->_byTypeSlot < list.size() && list[component->_byTypeSlot] == component) {
        list[component->_byTypeSlot] = nullptr;
        // A type made and destroyed all match long (tracers, decals) that nobody looks up must not grow.
        if (++found->second.holes * 2 > list.size()) found->second.Compact();
    }
    component->_byTypeSlot = ~std::uint32_t{0};
}

void World::ByType::Compact() {
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i]->_byTypeSlot = static_cast<std::uint32_t>(i);
    holes = 0;
}

std::vector<Component*> World::ComponentsInTypeRange(Detail::TypeRange range, bool includeInactive) {
    struct Found {
        std::size_t object;
        std::size_t place;
        Component* component;
    };
    std::vector<Found> found;
    for (auto& [info, entry] : _byType) {
        // A type the tree does not number is matched by dynamic_cast, so its components are always looked at.
        if (range.count && info)
            if (const unsigned index = info->treeIndex(); index && index - range.first >= range.count) continue;
        if (entry.holes) entry.Compact();
        for (Component* c : entry.list) {
            SceneObject* o = c->_sceneObject;
            if (!o || o->isTemplate() || (!includeInactive && !o->activeInHierarchy())) continue;
            const auto& parts = o->_components;
            found.push_back(
                {o->_slot, static_cast<std::size_t>(std::find(parts.begin(), parts.end(), c) - parts.begin()), c});
        }
    }
    // Objects in creation order (their slots keep it, holes and all), each one's components in its own order.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.object != b.object ? a.object < b.object : a.place < b.place;
    });
    std::vector<Component*> components;
    components.reserve(found.size());
    for (const Found& f : found)
        components.push_back(f.component);
    return components;
}

void World::MarkGoing(SceneObject* object) {
    object->_destroyRequested = true;
    for (Component* c : object->_components)
        c->_destroyRequested = true;
}

void World::OnComponentAttached(Component* component) {
    // A part added to a going object is going too.
    if (component->sceneObject()->isDestroyed()) component->_destroyRequested = true;
    Census::Count(*component);
    ListByType(component);
    if (auto* b = ComponentCast<Behaviour>(component)) AddBehaviour(b);
    SceneObject* owner = component->sceneObject();
    if (!owner->activeInHierarchy()) return;
    RefreshObject(owner);
}

// Awake once on first activation, then OnEnable or OnDisable on each change of active-and-enabled. Each step
// re-reads the state, since game code called here may deactivate, disable or destroy what comes next.
void World::RefreshObject(SceneObject* object) {
    ComponentSnapshot snapshot;
    Snapshot(object, snapshot);
    for (const Ref<Component>& ref : snapshot) {
        Component* c = ref.get();
        if (!c || c->sceneObject() != object) continue;
        auto* b = ComponentCast<Behaviour>(c);
        if (object->activeInHierarchy()) {
            if (IsGoing(c)) continue;
            if (!c->_awoken) {
                c->_awoken = true;
                if (b) Call(b, [b] { b->Awake(); });
            }
            if (!ref.get() || !b) continue;
            if (b->_enabled && !b->_live && object->activeInHierarchy() && !IsGoing(b)) {
                b->_live = true;
                Call(b, [b] { b->OnEnable(); });
                if (ref.get()) QueueStart(b);
            }
        } else if (b) {
            // Deactivation stops the routines at once, whether or not the component is enabled.
            _scheduler->StopAll(b);
            if (b->_live) {
                b->_live = false;
                Call(b, [b] { b->OnDisable(); });
            }
        }
    }
}

void World::RefreshSubtree(SceneObject* root) {
    std::vector<SceneObject*> subtree;
    CollectSubtree(root, subtree);
    std::vector<Ref<SceneObject>> refs(subtree.begin(), subtree.end());
    for (const auto& ref : refs)
        if (SceneObject* o = ref.get()) RefreshObject(o);
}

void World::OnEnabledChanged(Behaviour* b) {
    SceneObject* owner = b->sceneObject();
    if (!b->_awoken || !owner->activeInHierarchy()) return;
    if (b->_enabled && !b->_live && !IsGoing(b)) {
        b->_live = true;
        Call(b, [b] { b->OnEnable(); });
        if (Object::Resolve(b->handle())) QueueStart(b);
    } else if (!b->_enabled && b->_live) {
        b->_live = false;
        Call(b, [b] { b->OnDisable(); });
    }
}

void World::QueueStart(Behaviour* b) {
    if (b->_started || b->_startQueued) return;
    b->_startQueued = true;
    _startQueue.emplace_back(b);
}

// Destruction.

void World::Destroy(Object* object) {
    if (object->_destroyRequested) return;
    // Routines stop at the moment destruction is asked for, not at the end of the frame.
    if (auto* o = dynamic_cast<SceneObject*>(object)) {
        std::vector<SceneObject*> subtree;
        CollectSubtree(o, subtree);
        for (SceneObject* x : subtree) {
            MarkGoing(x);  // each part of a going object reads as going too
            for (Component* c : x->_components)
                if (auto* b = ComponentCast<Behaviour>(c)) _scheduler->StopAll(b);
        }
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        FAIL_IF(dynamic_cast<Transform*>(c), "A transform cannot be destroyed apart from its object");
        c->_destroyRequested = true;
        if (auto* b = ComponentCast<Behaviour>(c)) _scheduler->StopAll(b);
    } else {
        FAIL_IF(true, "Only scene objects and components can be destroyed");
    }
    _destroyQueue.push_back(object->handle());
}

bool World::IsExecutingInside(const SceneObject* object) const {
    for (const CallFrame* f = _executing; f; f = f->outer)
        for (const SceneObject* x = f->owner; x; x = x->parentObject())
            if (x == object) return true;
    return false;
}

void World::DestroyImmediate(Object* object) {
    SceneObject* owner = dynamic_cast<SceneObject*>(object);
    auto* component = owner ? nullptr : dynamic_cast<Component*>(object);
    FAIL_IF(!owner && !component, "Only scene objects and components can be destroyed");
    FAIL_IF(component && dynamic_cast<Transform*>(component), "A transform cannot be destroyed apart from its object");
    if (component) owner = component->sceneObject();
    if (IsExecutingInside(owner)) {
        // Never free an object under its own running code: finish the engine call first.
        if (component)
            component->_destroyRequested = true;
        else
            MarkGoing(owner);
        _deferredImmediate.push_back(object->handle());
        return;
    }
    if (component)
        RealDestroy(component);
    else
        RealDestroy(owner);
}

void World::FlushDeferredImmediate() {
    auto pending = std::move(_deferredImmediate);
    _deferredImmediate.clear();
    for (ObjectHandle h : pending) {
        Object* o = Object::Resolve(h);
        if (!o) continue;
        if (auto* so = dynamic_cast<SceneObject*>(o))
            RealDestroy(so);
        else if (auto* c = dynamic_cast<Component*>(o))
            RealDestroy(c);
    }
}

void World::DestroyCallbacks(Component* c) {
    auto* b = ComponentCast<Behaviour>(c);
    if (!b) return;
    _scheduler->StopAll(b);
    if (b->_live) {
        b->_live = false;
        Call(b, [b] { b->OnDisable(); });
    }
    if (b->_awoken && Object::Resolve(b->handle())) {
        b->_awoken = false;  // OnDestroy runs once
        Call(b, [b] { b->OnDestroy(); });
    }
}

void World::RealDestroy(SceneObject* object) {
    // OnDisable and OnDestroy for the whole subtree, repeated for anything game code adds under it meanwhile.
    std::vector<Ref<SceneObject>> done;
    for (bool more = true; more;) {
        more = false;
        std::vector<SceneObject*> subtree;
        CollectSubtree(object, subtree);
        for (SceneObject* x : subtree) {
            if (std::find(done.begin(), done.end(), Ref<SceneObject>(x)) != done.end()) continue;
            more = true;
            MarkGoing(x);
            done.emplace_back(x);
            ComponentSnapshot snapshot;
            Snapshot(x, snapshot);
            for (const Ref<Component>& ref : snapshot)
                if (Component* c = ref.get()) DestroyCallbacks(c);
        }
        if (!Object::Resolve(object->handle())) return;
    }
    if (Transform* parent = object->transform()->_parent) {
        auto& siblings = parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), object->transform()), siblings.end());
        object->transform()->_parent = nullptr;
        object->transform()->Changed();
    }
    Free(object);
}

void World::Free(SceneObject* object) {
    std::vector<SceneObject*> subtree;
    CollectSubtree(object, subtree);
    for (SceneObject* x : subtree)
        for (Component* c : x->_components) {
            UnlistByType(c);
            if (auto* b = ComponentCast<Behaviour>(c)) RemoveBehaviour(b);
        }
    // Children first, so no freed object is reached through a parent.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        SceneObject* x = *it;
        if (x->_slot < _objects.size() && _objects[x->_slot].get() == x) _objects[x->_slot].reset();
    }
    ++_frees;
    _dirty = true;
}

void World::RealDestroy(Component* component) {
    if (!Object::Resolve(component->handle())) return;
    component->_destroyRequested = true;
    Ref<Component> ref(component);
    DestroyCallbacks(component);
    if (!ref.get()) return;
    SceneObject* owner = component->sceneObject();
    auto& list = owner->_components;
    list.erase(std::remove(list.begin(), list.end(), component), list.end());
    owner->ForgetReceivers();
    UnlistByType(component);
    if (auto* b = ComponentCast<Behaviour>(component)) RemoveBehaviour(b);
    auto& owned = owner->_owned;
    owned.erase(std::remove_if(owned.begin(), owned.end(), [component](const auto& p) { return p.get() == component; }),
                owned.end());
    ++_frees;
    _dirty = true;
}

void World::RunDestroyQueue() {
    // Destruction asked for during destruction (in OnDestroy) is carried out in the same frame.
    for (int round = 0; !_destroyQueue.empty(); ++round) {
        if (round == 100) {
            Debug::LogError("Destruction keeps asking for more destruction; the rest waits for the next frame");
            return;
        }
        auto queue = std::move(_destroyQueue);
        _destroyQueue.clear();
        for (ObjectHandle h : queue) {
            Object* o = Object::Resolve(h);
            if (!o) continue;
            if (auto* so = dynamic_cast<SceneObject*>(o))
                RealDestroy(so);
            else if (auto* c = dynamic_cast<Component*>(o))
                RealDestroy(c);
        }
    }
}

void World::Compact() {
    if (!_dirty) return;
    _objects.erase(std::remove(_objects.begin(), _objects.end(), nullptr), _objects.end());
    for (std::size_t i = 0; i < _objects.size(); ++i)
        _objects[i]->_slot = i;
    _behaviours.erase(std::remove(_behaviours.begin(), _behaviours.end(), nullptr), _behaviours.end());
    for (std::size_t i = 0; i < _behaviours.size(); ++i)
        _behaviours[i]->_slot = static_cast<std::uint32_t>(i);
    for (int k = 0; k < 3; ++k) {
        auto& list = _callLists[k];
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
        for (std::size_t i = 0; i < list.size(); ++i)
            list[i]->_callSlot[k] = static_cast<std::uint32_t>(i);
    }
    _dirty = false;
}

void World::DontDestroyOnLoad(SceneObject* object) {
    if (object->parentObject()) return;  // a child lives and dies with its root
    if (object->_scene == AssetStoreScene) return;
    std::vector<SceneObject*> subtree;
    CollectSubtree(object, subtree);
    for (SceneObject* x : subtree)
        x->_scene = PersistentScene;
}

// Copies.

namespace {

struct CopyMap {
    std::unordered_map<const Object*, Object*> map;
    Object* Find(const Object* o) const {
        auto it = map.find(o);
        return it == map.end() ? nullptr : it->second;
    }
};

// Re-points refs inside a copied value that point into the copied hierarchy.
void Remap(const ValueType& type, void* value, const CopyMap& copies, int depth) {
    if (depth > 32) return;
    switch (type.kind) {
        case ValueKind::ObjectRef:
            if (Object* target = type.getObject(value))
                if (Object* copy = copies.Find(target)) type.setObject(value, copy);
            break;
        case ValueKind::Array:
            if (type.at) {
                const ValueType& element = *type.element();
                for (std::size_t i = 0, n = type.size(value); i < n; ++i)
                    Remap(element, type.at(value, i), copies, depth + 1);
            }
            break;
        case ValueKind::SharedRecord:
            if (void* pointee = type.deref(value)) Remap(*type.element(), pointee, copies, depth + 1);
            break;
        case ValueKind::Record:
            for (const FieldInfo* f : type.recordType()->FieldList())
                Remap(*f->type, f->addressInRecord(value), copies, depth + 1);
            break;
        default:
            break;
    }
}

// Shared records are copied by value, so the copy never shares mutable state with its original. The original's
// field keeps the first pointee alive while it is copied.
void DeepenShared(const ValueType& type, void* value, int depth) {
    if (depth > 32) return;
    if (type.kind == ValueKind::SharedRecord) {
        void* pointee = type.deref(value);
        const ValueType& record = *type.element();
        if (!pointee || !record.assign) return;
        record.assign(type.make(value), pointee);
    } else if (type.kind == ValueKind::Array && type.at) {
        const ValueType& element = *type.element();
        for (std::size_t i = 0, n = type.size(value); i < n; ++i)
            DeepenShared(element, type.at(value, i), depth + 1);
    }
}

}  // namespace

SceneObject* World::Instantiate(const SceneObject* original, const Vector3* position, const Quaternion* rotation,
                                Transform* parent, bool worldPositionStays) {
    FAIL_IF_V(!original, nullptr, "Instantiate: the original is null");
    if (Census::countingActs()) Census::TemplateCopied(*original);
    std::vector<SceneObject*> sources;
    CollectSubtree(const_cast<SceneObject*>(original), sources);

    int scene = parent ? parent->sceneObject()->_scene : _activeScene;
    CopyMap copies;
    std::vector<std::pair<Component*, const Component*>> made;
    SceneObject* root = nullptr;
    for (const SceneObject* source : sources) {
        SceneObject* copy = CreateObject(source == original ? source->name() + " (Clone)" : source->name(), scene);
        copy->_tag = source->_tag;
        copy->_layer = source->_layer;
        copy->_activeSelf = source == original ? false : source->_activeSelf;  // the root wakes at the end
        Transform* t = copy->_transform;
        t->_localPosition = source->_transform->_localPosition;
        t->_localRotation = source->_transform->_localRotation;
        t->_localScale = source->_transform->_localScale;
        t->Changed();
        if (source != original) {
            auto* copiedParent = static_cast<SceneObject*>(copies.Find(source->parentObject()));
            t->_parent = copiedParent->_transform;
            copiedParent->_transform->_children.push_back(t);
        } else {
            root = copy;
        }
        copies.map[source] = copy;
        copies.map[source->_transform] = t;
        for (Component* c : source->_components) {
            if (c == source->_transform) continue;
            const TypeInfo* info = c->typeInfo();
            std::unique_ptr<Object> fresh = info ? info->CreateObject() : nullptr;
            auto* component = dynamic_cast<Component*>(fresh.get());
            if (!component) {
                Debug::LogError("Instantiate: the component " + Debug::TypeName(typeid(*c)) + " of " + source->name() +
                                " has no registered type and is not copied");
                continue;
            }
            fresh.release();
            component->_sceneObject = copy;
            component->_typeInfo = info;
            component->_typeTree = c->_typeTree;  // the same type as its original's: the look-ups' number too
            component->_typeVersion = c->_typeVersion;
            copy->_components.push_back(component);
            copy->_owned.emplace_back(component);
            ListByType(component);
            copies.map[c] = component;
            made.emplace_back(component, c);
            Census::Count(*component);
        }
    }
    for (auto [copy, source] : made) {
        const TypeInfo* info = source->typeInfo();
        for (const FieldInfo* f : info->FieldList()) {
            if (!f->addressInObject || !f->type->assign) continue;
            void* to = f->addressInObject(copy);
            f->type->assign(to, f->addressInObject(const_cast<Component*>(source)));
            DeepenShared(*f->type, to, 0);
            Remap(*f->type, to, copies, 0);
        }
        if (auto* b = ComponentCast<Behaviour>(copy)) b->_enabled = static_cast<const Behaviour*>(source)->_enabled;
        if (auto* b = ComponentCast<Behaviour>(copy)) AddBehaviour(b);
    }

    Transform* t = root->_transform;
    if (parent) {
        if (position || !worldPositionStays) {
            t->_parent = parent;
            t->Changed();
            parent->_children.push_back(t);
        } else {
            t->SetParent(parent, true);
        }
    }
    if (position) t->position(*position);
    if (rotation) t->rotation(*rotation);
    if (!parent && !position) {
        t->position(original->_transform->position());
        t->rotation(original->_transform->rotation());
    }
    root->SetActive(original->_activeSelf);
    return root;
}

// Messages.

namespace {

// A receiver whose parameter does not take what the message carries is skipped with a line; kept out of the send's
// own code, which it would otherwise crowd.
[[gnu::cold, gnu::noinline]] void ReportRefusedArgument(std::string_view name, const TypeInfo& type,
                                                        const MessageInfo& receiver, const Argument& argument) {
    Debug::LogError("Failed to call " + std::string(name) + " of " + type.name() + ": it takes " +
                    (receiver.hasParameter ? Debug::DemangledName(receiver.parameterType.c_str()) : "no argument") +
                    ", the message carries " + argument.TypeName());
}

}  // namespace

// Kept inside the sends that use it: a call of its own would cost a one-receiver send a sixth of its time.
[[gnu::always_inline]] inline void World::CallReceiver(Component* c, const MessageInfo& receiver, std::string_view name,
                                                       const Argument& argument) {
    // A receiver of exactly the carried type (or of none, sent none) takes it without asking.
    if (argument.table() != receiver.exactArgument && !receiver.accepts(argument)) [[unlikely]] {
        ReportRefusedArgument(name, *c->typeInfo(), receiver, argument);
        return;
    }
    const MessageInfo* m = &receiver;
    Call(c, [m, c, &argument] { m->invoke(c, argument); });
}

// In place in the sends: the look-up of a name sent before is a few compares.
[[gnu::always_inline]] inline const SceneObject::ReceiverEntry& World::ReceiversOf(SceneObject& object, int nameId) {
    if (object._receiverTypes == Detail::typeRegistryVersion) [[likely]]
        for (const SceneObject::ReceiverEntry& entry : object._receiverEntries)
            if (entry.nameId == nameId) return entry;
    return FindReceivers(object, nameId);
}

// A name not sent to the object since its components changed, or entries found before more types were registered
// (which are forgotten first).
[[gnu::noinline]] const SceneObject::ReceiverEntry& World::FindReceivers(SceneObject& object, int nameId) {
    if (object._receiverTypes != Detail::typeRegistryVersion) {
        object.ForgetReceivers();
        object._receiverTypes = Detail::typeRegistryVersion;
    }
    SceneObject::ReceiverEntry entry{nameId, 0, static_cast<std::uint32_t>(object._receivers.size()), {}};
    for (Component* c : object._components) {
        const TypeInfo* info = c->typeInfo();
        const MessageInfo* m = info ? info->FindMessage(nameId) : nullptr;
        if (!m) continue;
        const SceneObject::ReceiverCall call{c, m, c->handle()};
        if (entry.count == 0)
            entry.lone = call;
        else if (entry.count == 1)
            object._receivers.push_back(entry.lone);
        if (entry.count >= 1) object._receivers.push_back(call);
        ++entry.count;
    }
    object._receiverEntries.push_back(entry);
    return object._receiverEntries.back();
}

// Defined here, beside the delivery that asks it on every send, so the two compile together: the delivery takes it
// in place rather than as a call.
[[gnu::always_inline]] inline bool World::ActiveInHierarchy(const SceneObject& object) {
    if (object._scene == AssetStoreScene || object._scene == buildingScene()) return false;
    // The parents read straight from the transforms: this runs for every message delivered.
    if (!object._activeSelf) return false;
    for (const Transform* t = object._transform->parent(); t; t = t->parent()) {
        const SceneObject* o = t->sceneObject();
        if (!o) break;
        if (!o->_activeSelf) return false;
    }
    return true;
}

bool SceneObject::activeInHierarchy() const { return World::ActiveInHierarchy(*this); }

[[gnu::always_inline]] inline bool World::DeliverHere(SceneObject* object, std::string_view name, int nameId, const Argument& argument) {
    if (nameId == NoMessageName || !ActiveInHierarchy(*object)) return false;
    const SceneObject::ReceiverEntry& entry = ReceiversOf(*object, nameId);
    if (entry.count == 1) [[likely]] {
        // Read before the call: what the receiver adds or removes changes the object's entries.
        Component* const c = entry.lone.component;
        CallReceiver(c, *entry.lone.receiver, name, argument);
        return true;
    }
    if (entry.count == 0) return false;
    DeliverToSeveral(*object, entry, name, argument);
    return true;
}

bool World::Deliver(SceneObject* object, std::string_view name, int nameId, const Argument& argument) {
    return DeliverHere(object, name, nameId, argument);
}

// Several receivers: they are taken before any runs, as a receiver may add components (which wait for the next
// send) or free the ones after it (which are skipped, looked up again by handle once something has been freed).
[[gnu::noinline]] void World::DeliverToSeveral(SceneObject& object, const SceneObject::ReceiverEntry& entry, std::string_view name,
                             const Argument& argument) {
    Detail::SmallList<SceneObject::ReceiverCall, 16> snapshot;
    for (std::uint32_t i = 0; i < entry.count; ++i)
        snapshot.push_back(object._receivers[entry.first + i]);
    const std::uint64_t frees = _frees;
    for (const SceneObject::ReceiverCall& call : snapshot) {
        if (_frees != frees && !Object::Resolve(call.handle)) continue;
        CallReceiver(call.component, *call.receiver, name, argument);
    }
}

// The sends to one object live here, beside the delivery, so they compile as one with it.
[[gnu::always_inline]] inline void SceneObject::SendMessageById(int nameId, std::string_view name,
                                                                const Argument& argument, SendMessageOptions options) {
    World* world = World::current();
    const bool answered = world && world->DeliverHere(this, name, nameId, argument);
    if (!answered && options == SendMessageOptions::RequireReceiver) World::ReportNoReceiver(name);
}

void SceneObject::SendMessage(const MessageName& name, const Argument& argument, SendMessageOptions options) {
    SendMessageById(name.id(), name.name(), argument, options);
}

void SceneObject::SendMessage(std::string_view name, const Argument& argument, SendMessageOptions options) {
    SendMessageById(MessageNameId(name), name, argument, options);
}

void World::ReportNoReceiver(std::string_view name) {
    Debug::LogError("SendMessage " + std::string(name) + " has no receiver!");
}

// Scenes.

const World::SceneRecord* World::FindScene(int handle) const {
    for (const auto& s : _scenes)
        if (s.handle == handle) return &s;
    return nullptr;
}

int World::CreateScene(std::string name) {
    int handle = _nextScene++;
    _scenes.push_back({handle, std::move(name), true});
    return handle;
}

void World::QueueSceneLoad(std::string name, LoadSceneMode mode, std::shared_ptr<AsyncOperation> operation) {
    _pendingLoads.push_back({std::move(name), mode, std::move(operation), Time::frameCount()});
}

void World::ProcessSceneLoads() {
    auto pending = std::move(_pendingLoads);
    _pendingLoads.clear();
    std::vector<PendingLoad> waiting;
    for (auto& load : pending) {
        if (load.operation) {
            if (Time::frameCount() - load.requestFrame < std::max(1, _settings.asyncLoadFrames)) {
                load.operation->SetProgress(0.5f);
                waiting.push_back(std::move(load));
                continue;
            }
            if (!load.operation->allowSceneActivation()) {
                load.operation->SetProgress(0.9f);
                waiting.push_back(std::move(load));
                continue;
            }
        }
        LoadSceneNow(load.name, load.mode);
        if (load.operation) load.operation->Complete();
    }
    // Loads asked for while loading wait for the next frame's end, after those still under way.
    waiting.insert(waiting.end(), std::make_move_iterator(_pendingLoads.begin()),
                   std::make_move_iterator(_pendingLoads.end()));
    _pendingLoads = std::move(waiting);
}

void World::DestroyRoots(bool (*which)(const SceneObject&)) {
    // Repeated for anything game code makes while it is torn down.
    for (int round = 0; round < 100; ++round) {
        std::vector<Ref<SceneObject>> roots;
        for (const auto& o : _objects)
            if (o && !o->parentObject() && which(*o)) roots.emplace_back(o.get());
        if (roots.empty()) return;
        for (const auto& root : roots)
            if (SceneObject* o = root.get()) RealDestroy(o);
        Compact();
    }
}

void World::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
    const SceneManager::Builder* builder = SceneManager::FindBuilder(name);
    FAIL_IF(!builder, "Scene '" + name + "' is not registered");
    if (mode == LoadSceneMode::Single) {
        DestroyRoots([](const SceneObject& o) { return o._scene != AssetStoreScene && o._scene != PersistentScene; });
        _scenes.erase(std::remove_if(_scenes.begin(), _scenes.end(),
                                     [](const SceneRecord& s) {
                                         return s.handle != AssetStoreScene && s.handle != PersistentScene;
                                     }),
                      _scenes.end());
        Time::state().levelLoadTime = Time::state().time;
    }
    int handle = CreateScene(name);
    int previousActive = _activeScene;
    _activeScene = handle;
    _buildingScene = handle;
    try {
        (*builder)();
    } catch (const std::exception& e) {
        Debug::LogError("Building the scene '" + name + "' failed: " + e.what());
    }
    _buildingScene = -1;
    if (mode == LoadSceneMode::Additive && FindScene(previousActive)) _activeScene = previousActive;

    // Every object of the scene exists before any of them wakes.
    std::vector<Ref<SceneObject>> roots;
    for (const auto& o : _objects)
        if (o && o->_scene == handle && !o->parentObject()) roots.emplace_back(o.get());
    for (const auto& root : roots)
        if (SceneObject* o = root.get()) RefreshSubtree(o);

    Scene scene{handle};
    for (std::size_t i = 0; i < _behaviours.size(); ++i) {
        Behaviour* b = _behaviours[i];
        if (!b || !b->_awoken || IsGoing(b) || !b->sceneObject()->activeInHierarchy()) continue;
        Call(b, [b, scene] { b->OnSceneLoaded(scene); });
    }
    _sceneLoaded.Invoke(scene, mode);
}

bool World::IsFindable(const SceneObject* object) const {
    return object->_scene != AssetStoreScene && object->activeInHierarchy();
}

// The frame.

void World::AddPhaseHook(FramePhase phase, std::function<void()> hook) {
    _hooks[static_cast<int>(phase)].push_back(std::move(hook));
}

void World::RunPhase(FramePhase phase) {
    auto& hooks = _hooks[static_cast<int>(phase)];
    for (std::size_t i = 0; i < hooks.size(); ++i)
        hooks[i]();
}

void World::RunStarts() {
    auto queue = std::move(_startQueue);
    _startQueue.clear();
    // In creation order, as every other call of the frame.
    std::stable_sort(queue.begin(), queue.end(), [](const Ref<Behaviour>& a, const Ref<Behaviour>& b) {
        const Behaviour* x = a.get();
        const Behaviour* y = b.get();
        return x && y ? x->_slot < y->_slot : x != nullptr;
    });
    for (const Ref<Behaviour>& ref : queue) {
        Behaviour* b = ref.get();
        if (!b) continue;
        b->_startQueued = false;
        // Start never runs for a component whose object went during its waking step.
        if (b->_started || !b->_live || IsGoing(b)) continue;
        b->_started = true;
        Call(b, [b] { b->Start(); });
    }
}

template <int List, void (Behaviour::*Method)()>
void World::CallStarted() {
    // By index: the list may grow while game code runs, and what is added this frame has not started.
    const auto& list = _callLists[List];
    for (std::size_t i = 0; i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (!b || !b->_started || !b->_live || IsGoing(b)) continue;
        Call(b, [b] { (b->*Method)(); });
    }
}

void World::RunFixedSteps(float scaledSeconds) {
    auto& time = Time::state();
    _fixedAccumulator += scaledSeconds;
    while (_fixedAccumulator >= time.fixedDeltaTime && time.fixedDeltaTime > 0) {
        _fixedAccumulator -= time.fixedDeltaTime;
        time.fixedTime += time.fixedDeltaTime;
        time.inFixedTimeStep = true;
        CallStarted<FixedUpdateList, &Behaviour::FixedUpdate>();
        RunPhase(FramePhase::Fixed);  // physics
        _scheduler->RunFixedPass();
        time.inFixedTimeStep = false;
    }
}

void World::RunFrame(float realSeconds) {
    auto& time = Time::state();
    if (realSeconds < 0) realSeconds = 0;
    float counted = std::min(realSeconds, time.maximumDeltaTime);
    time.frameCount += 1;
    time.unscaledDeltaTime = realSeconds;
    time.deltaTime = counted * time.timeScale;
    time.realTime += realSeconds;
    time.unscaledTime += realSeconds;
    time.time += time.deltaTime;

    RunPhase(FramePhase::Input);
    RunStarts();
    RunPhase(FramePhase::Start);
    RunFixedSteps(time.deltaTime);
    CallStarted<UpdateList, &Behaviour::Update>();
    _scheduler->RunUpdatePass();
    RunPhase(FramePhase::Update);
    CallStarted<LateUpdateList, &Behaviour::LateUpdate>();
    RunPhase(FramePhase::LateUpdate);
    RunPhase(FramePhase::Render);
    time.renderedFrameCount += 1;
    _scheduler->RunEndOfFramePass();
    RunPhase(FramePhase::EndOfFrame);
    RunDestroyQueue();
    RunPhase(FramePhase::Destroy);
    Compact();
    ProcessSceneLoads();
    RunPhase(FramePhase::SceneLoad);
    // Destruction asked for while a scene woke is carried out before the next frame begins.
    RunDestroyQueue();
    Compact();
}

void World::Shutdown() {
    _shuttingDown = true;
    Application::state().quitting = true;
    // Scene objects first, templates last; each root takes its subtree with it. Repeated for anything game code
    // makes while it is torn down.
    for (int pass = 0; pass < 2; ++pass) {
        for (int round = 0; round < 100; ++round) {
            std::vector<Ref<SceneObject>> roots;
            for (const auto& o : _objects)
                if (o && !o->parentObject() && (pass == 1 || o->_scene != AssetStoreScene)) roots.emplace_back(o.get());
            if (roots.empty()) break;
            for (const auto& root : roots)
                if (SceneObject* o = root.get()) RealDestroy(o);
            Compact();
        }
    }
    _scheduler->StopEverything();
    _objects.clear();
    ++_frees;
    _byType.clear();
    _behaviours.clear();
    for (auto& list : _callLists)
        list.clear();
}

void World::LogException(Component* component, const char* what) {
    const TypeInfo* info = component->typeInfo();
    Debug::LogError(std::string("Exception in ") + (info ? info->name() : Debug::TypeName(typeid(*component))) +
                    " on " + component->sceneObject()->name() + ": " + what);
}

}  // namespace Engine
