// MultiplayerObjectManager: creates and destroys listed templates on every peer over its own view, id 65535, and
// replays the objects to a participant who joins a running match.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Math.h"
#include "framework/AutoSingletonBehaviour.h"

class MultiplayerPlayer;
class MultiplayerView;

class MultiplayerObjectManager : public AutoSingletonBehaviour<MultiplayerObjectManager> {
public:
    static constexpr int reservedId = 65535;
    // The ids a peer may give an object: the allocator's range.
    static constexpr int MaxObjectViewID = 65533;
    // The most live objects another peer may have this one hold in one participant's name; a creation past it is
    // refused and logged, so no peer can fill every free view id (and the memory behind them).
    static constexpr int MaxObjectsPerPeer = 1024;

    struct SyncedInstance {
        std::int32_t templateIndex = -1;
        std::shared_ptr<MultiplayerPlayer> owner;
        Engine::Ref<Engine::SceneObject> instance;
        std::int32_t viewID = -1;
    };

    // Makes the template here and on the other participants; gives this peer's object, or none on failure.
    Engine::SceneObject* MultiplayerInstantiate(const Engine::SceneObject* templateObject,
                                                const Engine::Vector3& position, const Engine::Quaternion& rotation);
    void MultiplayerDestroy(Engine::SceneObject* object, bool notifyOthers);
    void SendSyncListToPlayer(const std::shared_ptr<MultiplayerPlayer>& player);
    void DestroyObjectsOwnedBy(const std::shared_ptr<MultiplayerPlayer>& player, bool notifyOthers);
    void DestroyAllSyncedObjects();

    // Remote-callable, in wire order.
    void OnMultiplayerInstantiate(int templateIndex, Engine::Vector3 position, Engine::Quaternion rotation,
                                  const std::shared_ptr<MultiplayerPlayer>& owner, int viewID);
    void OnMultiplayerInstantiateAck(const std::shared_ptr<MultiplayerPlayer>& player, int viewID);
    void OnMultiplayerDestroy(int viewID);
    void DebugCounter(int count);

    // Session message.
    void OnMultiplayerPlayerLeft(const std::shared_ptr<MultiplayerPlayer>& player);

    const std::vector<SyncedInstance>& syncedInstances() const { return _instances; }
    MultiplayerView* view() const { return _view.get(); }

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Forget(Engine::SceneObject* object, bool notifyOthers);

    int LiveObjectsOwnedBy(const std::shared_ptr<MultiplayerPlayer>& owner) const;

    std::vector<SyncedInstance> _instances;
    int _refusedPastCap = 0;  // creations refused for the cap, so the log names the first and then every thousandth
    Engine::Ref<MultiplayerView> _view;
    int _lastDebugCount = -1;
    bool _installedHooks = false;
};
