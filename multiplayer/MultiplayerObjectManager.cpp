// The object manager: network creation with acknowledgement, destruction, the late joiner's replay, and the removal
// of a leaver's objects. Every call from a peer is checked against its sender before anything changes.
#include "multiplayer/MultiplayerObjectManager.h"

#include <string>

#include "engine/core/Transform.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerLog.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerTemplateList.h"
#include "multiplayer/MultiplayerView.h"
#include "player/CombatNetwork.h"

namespace {

using PlayerPtr = std::shared_ptr<MultiplayerPlayer>;

// Gives -1 for no player, so a log line can name a missing sender or owner without dereferencing
// null.
int IndexOf(const PlayerPtr& player) { return player ? player->playerIndex : -1; }

MultiplayerTemplateList* Templates() { return MultiplayerTemplateList::instance(); }

// The new object's view; an object made without one is destroyed at once.
MultiplayerView* InstantiateWithView(const Engine::SceneObject* templateObject, const Engine::Vector3& position,
                                     const Engine::Quaternion& rotation) {
    Engine::SceneObject* object = Engine::Instantiate(templateObject, position, rotation);
    // The view must sit on the template's root object. Without one the object could not carry a
    // view id or an owner, so the copy is destroyed below and the caller gets null.
    if (auto* view = object->GetComponent<MultiplayerView>()) return view;
    MultiplayerLog::LogError("Template ", templateObject->name(), " does not have a multiplayer view, cannot instantiate!");
    Engine::Object::Destroy(object);
    return nullptr;
}

}  // namespace

void MultiplayerObjectManager::Awake() {
    AutoSingletonBehaviour::Awake();
    // A duplicate that is not the registered instance stops here, before it can claim the reserved
    // view id or replace the hooks. Its _installedHooks stays false, which OnDestroy relies on.
    if (!hasInstance() || instance() != this) return;
    _instances.clear();
    _view = GetComponent<MultiplayerView>();
    if (!_view) _view = sceneObject()->AddComponent<MultiplayerView>();
    _view->stateSynchronization = ViewSyncMode::Off;
    _view->observed = this;
    // 65535 lies above MaxObjectViewID (65533), so the range check on a peer's creation call
    // refuses an object that asks for this manager's own id.
    _view->viewID(reservedId);
    // Networked projectiles, pickups and dropped weapons are made and removed through this manager.
    CombatNetwork::networkInstantiate = [](const Engine::SceneObject* templateObject, const Engine::Vector3& position,
                                           const Engine::Quaternion& rotation) {
        return Multiplayer::NetworkInstantiate(templateObject, position, rotation);
    };
    CombatNetwork::networkDestroy = [](Engine::SceneObject* object) { Multiplayer::NetworkDestroy(object); };
    _installedHooks = true;
}

void MultiplayerObjectManager::OnDestroy() {
    AutoSingletonBehaviour::OnDestroy();
    // A duplicate leaving the scene must not clear the hooks that the live instance installed.
    if (!_installedHooks) return;
    CombatNetwork::networkInstantiate = nullptr;
    CombatNetwork::networkDestroy = nullptr;
}

Engine::SceneObject* MultiplayerObjectManager::MultiplayerInstantiate(const Engine::SceneObject* templateObject,
                                                                      const Engine::Vector3& position,
                                                                      const Engine::Quaternion& rotation) {
    if (!templateObject) {
        MultiplayerLog::LogError("Error: template is null");
        return nullptr;
    }
    MultiplayerTemplateList* list = Templates();
    // A template crosses the network as its index in the list, so the peers need the same
    // templates in the same order. A missing list gives -1 as well and is refused like an unlisted
    // template.
    const int index = list ? list->GetTemplateIndex(templateObject) : -1;
    if (index < 0) {
        MultiplayerLog::LogError("Template ", templateObject->name(), " is not in the sync list!");
        return nullptr;
    }
    // The id comes first: with none free the creation fails before anything is made, rather than sharing -1.
    const int viewID = Multiplayer::AllocateViewID();
    if (viewID == MultiplayerView::unallocatedID) {
        MultiplayerLog::LogError("No free view id for ", templateObject->name(), ", cannot instantiate!");
        return nullptr;
    }
    MultiplayerView* objectView = InstantiateWithView(templateObject, position, rotation);
    if (!objectView) return nullptr;
    Engine::SceneObject* object = objectView->sceneObject();
    const PlayerPtr local = Multiplayer::player();
    if (!local) MultiplayerLog::EngineError("Multiplayer.player was not set up before instantiating");
    objectView->viewID(viewID);
    objectView->owner(local);
    // The mask starts empty because no other peer has the object yet. Each peer's acknowledgement
    // opens the scope for that peer in OnMultiplayerInstantiateAck, so the scope follows who has
    // really made the object.
    objectView->scopeMask(0);
    // The entry is recorded before the broadcast, so a handler on the new object that looks it up
    // in the list finds it.
    _instances.push_back({index, local, object, viewID});
    object->BroadcastMessage(Engine::Msg<"OnMultiplayerInstantiate">, local,
                             Engine::SendMessageOptions::DontRequireReceiver);
    // The arguments follow the parameter order of OnMultiplayerInstantiate, which runs on the
    // receivers. This peer is left out because it has already made its own copy.
    _view->RPC("OnMultiplayerInstantiate", RemoteCallMode::Others, index, position, rotation, objectView->owner(),
               viewID);
    MultiplayerLog::LogDebug("[Host] Created synced instance of ", object->name(), " owned by ", IndexOf(local));
    return object;
}

// The receiving side of both a live creation and the host's replay to a late joiner. All checks
// come before the object is made, so a refused call leaves no object and no list entry. With owner
// 2, a call from player 2 or from the host passes, and one from player 5, if not the host, is
// dropped.
void MultiplayerObjectManager::OnMultiplayerInstantiate(int templateIndex, Engine::Vector3 position,
                                                        Engine::Quaternion rotation, const PlayerPtr& owner,
                                                        int viewID) {
    const PlayerPtr& from = MultiplayerView::sender();
    MultiplayerTemplateList* list = Templates();
    Engine::SceneObject* templateObject = list ? list->GetTemplateFromIndex(templateIndex) : nullptr;
    if (!templateObject) {
        MultiplayerLog::LogError("Could not instantiate network object with template index ", templateIndex);
        return;
    }
    if (!owner) {
        MultiplayerLog::LogError("Cannont instantiate network object: owner is null!");
        return;
    }
    // Only the owner creates its objects; the host may replay anyone's from its sync list.
    if (!from || (from != owner && from != Multiplayer::hostPlayer())) {
        MultiplayerLog::LogError("Creation of view ", viewID, " for player ", owner->playerIndex, " from player ",
                                 IndexOf(from), " dropped");
        return;
    }
    // This applies to the host too. A peer's own objects come from its MultiplayerInstantiate
    // call, and SendSyncListToPlayer leaves out the entries that the joiner owns.
    if (owner == Multiplayer::player()) {
        MultiplayerLog::LogError("Creation of view ", viewID, " in this peer's name dropped");
        return;
    }
    // The range is tested first, so the availability lookup sees ids from 0 to 65533. That lookup
    // also drops a second creation with an id already in use, which keeps ids unique in the list.
    if (viewID < 0 || viewID > MaxObjectViewID || !Multiplayer::IsViewIDAvailable(viewID)) {
        MultiplayerLog::LogError("Creation with view id ", viewID, " that is out of range or taken dropped");
        return;
    }
    // With 1023 live objects the creation goes ahead and makes the 1024th; with 1024 it is
    // refused.
    if (const int owned = LiveObjectsOwnedBy(owner); owned >= MaxObjectsPerPeer) {
        // The test uses the count before the increment, so refusals 1, 1001 and 2001 are logged.
        // The counter is shared by all owners and rises for the silent refusals too.
        if (_refusedPastCap++ % 1000 == 0)
            MultiplayerLog::LogError("Creation of view ", viewID, " for player ", owner->playerIndex, " from player ",
                                     IndexOf(from), " refused: the player already has ", owned,
                                     " objects, the most one peer may (", _refusedPastCap, " refused so far)");
        return;
    }
    MultiplayerView* objectView = InstantiateWithView(templateObject, position, rotation);
    if (!objectView) return;
    Engine::SceneObject* object = objectView->sceneObject();
    objectView->viewID(viewID);
    objectView->owner(owner);
    _instances.push_back({templateIndex, owner, object, viewID});
    MultiplayerLog::LogDebug("[Client] Created synced instance of ", object->name(), " owned by ", owner->playerIndex);
    // The acknowledgement goes to the owner, not to the sender: in a replay the sender is the
    // host, but the scope is kept by the owner's view. The first argument must be this peer's own
    // player, as the receiver compares it with the sender.
    _view->RPC("OnMultiplayerInstantiateAck", owner, Multiplayer::player(), viewID);
    object->BroadcastMessage(Engine::Msg<"OnMultiplayerInstantiate">, owner,
                             Engine::SendMessageOptions::DontRequireReceiver);
}

// Walks the whole list and skips entries whose object is gone, so leftovers do not use up a
// player's allowance.
int MultiplayerObjectManager::LiveObjectsOwnedBy(const PlayerPtr& owner) const {
    int count = 0;
    for (const SyncedInstance& entry : _instances)
        if (entry.owner == owner && entry.instance.get()) ++count;
    return count;
}

void MultiplayerObjectManager::OnMultiplayerInstantiateAck(const PlayerPtr& player, int viewID) {
    if (!player) {
        MultiplayerLog::LogError("Acknowledgement for instantiation of ", viewID, " on null player?");
        return;
    }
    // The acknowledger is whoever sent it: nobody opens the scope for somebody else.
    if (player != MultiplayerView::sender()) {
        MultiplayerLog::LogError("Acknowledgement of ", viewID, " for player ", player->playerIndex,
                                 " from player ", IndexOf(MultiplayerView::sender()), " dropped");
        return;
    }
    MultiplayerLog::LogDebug("Acknowledgement of instantiation of ", viewID, " on player ", player->playerIndex);
    // This also keeps an acknowledgement from changing the scope of the manager's own view, 65535.
    if (viewID < 0 || viewID > MaxObjectViewID) return;
    // The object may have been destroyed while the acknowledgement was on its way; then no view is
    // found and nothing happens. The scope changes just on views this peer owns.
    if (MultiplayerView* objectView = MultiplayerView::FindReceived(viewID))
        if (objectView->isMine()) objectView->SetScope(player, true);
}

// The entry is forgotten first, since Forget finds it by the live object and reads its name. An
// object that is not in the list is logged there and still destroyed here.
void MultiplayerObjectManager::MultiplayerDestroy(Engine::SceneObject* object, bool notifyOthers) {
    if (!object) return;
    Forget(object, notifyOthers);
    Engine::Object::Destroy(object);
}

void MultiplayerObjectManager::Forget(Engine::SceneObject* object, bool notifyOthers) {
    for (auto it = _instances.begin(); it != _instances.end(); ++it) {
        if (it->instance.get() != object) continue;
        MultiplayerLog::LogDebug("[Host] Destroying synced instance of ", object->name());
        // The id is copied out because erasing the entry invalidates the iterator, and the call to
        // the others still needs it.
        const std::int32_t viewID = it->viewID;
        _instances.erase(it);
        if (notifyOthers) _view->RPC("OnMultiplayerDestroy", RemoteCallMode::Others, viewID);
        return;
    }
    MultiplayerLog::LogError("Game object ", object->name(), " is not network synced");
}

// Matches by view id, since each peer holds its own copy of the object.
void MultiplayerObjectManager::OnMultiplayerDestroy(int viewID) {
    for (auto it = _instances.begin(); it != _instances.end(); ++it) {
        if (it->viewID != viewID) continue;
        // Only the owner, or the host, removes an object.
        const PlayerPtr& from = MultiplayerView::sender();
        if (!from || (from != it->owner && from != Multiplayer::hostPlayer())) {
            MultiplayerLog::LogError("Destruction of view ", viewID, " from player ", IndexOf(from), " dropped");
            return;
        }
        // Taken before the erase, which invalidates the iterator. If the object is already gone,
        // the entry is still removed.
        Engine::SceneObject* object = it->instance.get();
        if (object) MultiplayerLog::LogDebug("[Client] Destroying synced instance of ", object->name());
        _instances.erase(it);
        if (object) Engine::Object::Destroy(object);
        return;
    }
    MultiplayerLog::LogError("Game object ", viewID, " is not network synced");
}

// Meant to run on the host, because receivers accept creations in another player's name from the
// host alone. Each replayed creation is acknowledged to the object's owner, which then opens its
// scope for the joiner.
void MultiplayerObjectManager::SendSyncListToPlayer(const PlayerPtr& player) {
    if (!player) return;
    MultiplayerLog::LogDebug("Sending sync list of ", _instances.size(), " objects to player ", player->playerIndex);
    for (const SyncedInstance& entry : _instances) {
        Engine::SceneObject* object = entry.instance.get();
        if (!object || object->isDestroyed() || entry.owner == player) continue;
        Engine::Transform* t = object->transform();
        // Sends where the object is now, not where it was first made.
        _view->RPC("OnMultiplayerInstantiate", player, entry.templateIndex, t->position(), t->rotation(), entry.owner,
                   entry.viewID);
    }
}

// Works in two passes: MultiplayerDestroy erases from _instances, which would break a loop still
// walking that list.
void MultiplayerObjectManager::DestroyObjectsOwnedBy(const PlayerPtr& player, bool notifyOthers) {
    std::vector<Engine::SceneObject*> owned;
    for (const SyncedInstance& entry : _instances) {
        Engine::SceneObject* object = entry.instance.get();
        MultiplayerLog::LogDebug(object ? object->name() : std::string("(destroyed)"), " is owned by ",
                            IndexOf(entry.owner));
        // Entries whose object is gone are collected as null, one for each entry. A player owning
        // A, a gone object and B gives A, null, B, and the null makes the second pass remove one
        // dead entry.
        if (entry.owner == player) owned.push_back(object);
    }
    MultiplayerLog::LogDebug("Player ", IndexOf(player), " has ", owned.size(), " owned objects to destroy");
    for (Engine::SceneObject* object : owned) {
        if (object) {
            MultiplayerDestroy(object, notifyOthers);
            continue;
        }
        // An entry whose object is already gone is only forgotten.
        for (auto it = _instances.begin(); it != _instances.end(); ++it)
            if (!it->instance.get() && it->owner == player) {
                // The loop must end here, as the iterator is no longer valid. One null removes one
                // entry, so several dead entries go one by one.
                _instances.erase(it);
                break;
            }
    }
}

// Copies the live objects first for the same reason as DestroyObjectsOwnedBy, and tells the others
// about each one.
void MultiplayerObjectManager::DestroyAllSyncedObjects() {
    std::vector<Engine::SceneObject*> all;
    for (const SyncedInstance& entry : _instances)
        if (Engine::SceneObject* object = entry.instance.get()) all.push_back(object);
    for (Engine::SceneObject* object : all) MultiplayerDestroy(object, true);
    // Drops the entries whose object was already gone; no message is sent for those.
    _instances.clear();
}

// Closes the leaver's scope on every live object, so a later participant with the same index would
// not start in scope before acknowledging. The leaver's own objects stay; DestroyObjectsOwnedBy
// removes them.
void MultiplayerObjectManager::OnMultiplayerPlayerLeft(const PlayerPtr& player) {
    if (!player) return;
    for (const SyncedInstance& entry : _instances) {
        Engine::SceneObject* object = entry.instance.get();
        if (!object || object->isDestroyed()) continue;
        if (auto* objectView = object->GetComponent<MultiplayerView>()) objectView->SetScope(player, false);
    }
}

void MultiplayerObjectManager::DebugCounter(int count) {
    if (count != _lastDebugCount + 1)
        MultiplayerLog::LogError("Debug network count received was: ", count, ", expected ", _lastDebugCount + 1);
    // Stored even after a mismatch, so one gap logs one error: after 4, receiving 7 logs that 5
    // was expected, and 8 is then accepted. The starting value of -1 makes 0 the first expected
    // count.
    _lastDebugCount = count;
}

// The names registered here must match the strings given to RPC, and the handlers' parameters must
// match the arguments sent. The description is built once, on the first call.
const Engine::TypeInfo& MultiplayerObjectManager::Type() {
    using Self = MultiplayerObjectManager;
    using Engine::CallableBy;
    // Every caller may reach these; each handler checks the sender against the owner it names.
    static const auto info =
        Engine::TypeInfo::Define<Self, Engine::Behaviour>("MultiplayerObjectManager")
            .Remote("OnMultiplayerInstantiate", &Self::OnMultiplayerInstantiate, CallableBy::Anyone)
            .Remote("OnMultiplayerInstantiateAck", &Self::OnMultiplayerInstantiateAck, CallableBy::Anyone)
            .Remote("OnMultiplayerDestroy", &Self::OnMultiplayerDestroy, CallableBy::Anyone)
            .Remote("DebugCounter", &Self::DebugCounter, CallableBy::Anyone)
            .Message("OnMultiplayerPlayerLeft", &Self::OnMultiplayerPlayerLeft);
    return info;
}
