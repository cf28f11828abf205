// Actor: the base component of everything that lives (players and enemies): its owner in a networked session, its
// aim point, its health and its cached closest navigation node.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/math/Math.h"

class ActorHealth;
class MultiAudioSource;
struct AINode;
class MultiplayerPlayer;
struct PlayerInfo;

namespace Engine {
class Transform;
class TypeInfo;
}  // namespace Engine

class Actor : public Engine::Behaviour {
public:
    // The level's navigation grid as actors ask it: the node closest to a position, or null. The grid installs it
    // while it exists; without one every actor's closest node is null.
    using ClosestNodeLookup = std::function<std::shared_ptr<AINode>(const Engine::Vector3&)>;
    static void SetClosestNodeLookup(ClosestNodeLookup lookup);

    // This object is the copy of an actor another peer owns; decided when the actor is spawned.
    bool isNetworkClone() const { return _isNetworkClone; }
    // The participant that owns this actor in a networked session; null offline.
    const std::shared_ptr<MultiplayerPlayer>& networkPlayerOwner() const { return _networkPlayerOwner; }
    // The point auto-aim, enemies, lightning and cameras aim at; users check it for null.
    Engine::Ref<Engine::Transform> autoTargetPosition;
    // The object's health, found when the actor is created; null for an actor without one.
    ActorHealth* health() const;
    // The actor's positional sound, found when the actor is created; null for an actor without one.
    Engine::Ref<MultiAudioSource> audioSource;

    // Whether a fatal hit downs this actor instead of killing it.
    virtual bool isRevivable() const { return false; }

    // Told once the actor's object has been spawned for a participant (null when none is known).
    virtual void OnObjectSpawned(std::shared_ptr<PlayerInfo> owner);

    // The navigation node closest to the actor, searched again only once the actor has moved or the look-up
    // was installed anew.
    std::shared_ptr<AINode> GetClosestNode();

    // From the object manager on every peer: the owner of the object it has just created over the network.
    void OnMultiplayerInstantiate(std::shared_ptr<MultiplayerPlayer> owner);

    static const Engine::TypeInfo& Type();

protected:
    // The creation hook; a derived actor runs this first.
    void Awake() override;
    // The first-run hook.
    void Start() override {}
    // The destruction hook.
    void OnDestroy() override {}
    // A new scene empties the closest-node cache.
    void OnSceneLoaded(Engine::Scene scene) override;

    bool _isNetworkClone = false;
    std::shared_ptr<MultiplayerPlayer> _networkPlayerOwner;

private:
    Engine::Ref<ActorHealth> _health;
    Engine::Vector3 _lastPositionSampled{0, 0, 0};
    std::shared_ptr<AINode> _lastAINodeSampled;
    // The look-up installation the cached node came from; 0 while nothing is cached, so the first query
    // searches wherever the actor stands (the origin included) and a grid installed later is asked anew.
    std::uint64_t _sampledLookup = 0;
};
