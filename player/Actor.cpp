// The actor's owner, its spawning as a local actor or a network copy, and its closest-node cache.
#include "player/Actor.h"

#include "audio/MultiAudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/TypeInfoBaseOnly.h"
#include "framework/DebugUtils.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "player/ActorHealth.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"

namespace {

Actor::ClosestNodeLookup& ClosestNodeSource() {
    static Actor::ClosestNodeLookup lookup;
    return lookup;
}

// Counts the installations of the look-up, from 1; an actor's cache holds the one its node came from.
std::uint64_t& LookupInstallation() {
    static std::uint64_t installation = 1;
    return installation;
}

}  // namespace

void Actor::SetClosestNodeLookup(ClosestNodeLookup lookup) {
    ClosestNodeSource() = std::move(lookup);
    ++LookupInstallation();
}

ActorHealth* Actor::health() const { return _health.get(); }

void Actor::Awake() {
    _health = GetComponent<ActorHealth>();
    if (!audioSource) audioSource = GetComponent<MultiAudioSource>();
    _isNetworkClone = false;
}

void Actor::OnObjectSpawned(std::shared_ptr<PlayerInfo> /*owner*/) {
    _isNetworkClone = Multiplayer::isConnected() && _networkPlayerOwner != Multiplayer::player();
}

void Actor::OnMultiplayerInstantiate(std::shared_ptr<MultiplayerPlayer> owner) {
    DebugUtils::LogDebug(sceneObject()->name(), " has been instantiated by ", owner ? owner->name : std::string(), " = ",
                    owner ? owner->playerIndex : -1);
    _networkPlayerOwner = std::move(owner);
    const PlayerManager* players = PlayerManager::instance();
    std::shared_ptr<PlayerInfo> record = players ? players->GetSpawnedPlayerInfo(_networkPlayerOwner) : nullptr;
    // The clone flag is decided first: the object's other components read it while they set themselves up.
    OnObjectSpawned(record);
    // Then the whole object hears it, as a player spawned offline does (this actor again, to the same effect).
    if (record)
        sceneObject()->SendMessage(Engine::Msg<"OnObjectSpawned">, record,
                                   Engine::SendMessageOptions::DontRequireReceiver);
}

std::shared_ptr<AINode> Actor::GetClosestNode() {
    const Engine::Vector3 position = transform()->position();
    if (_sampledLookup == LookupInstallation() && Engine::SqrMagnitude(position - _lastPositionSampled) < 1e-10f)
        return _lastAINodeSampled;
    _lastPositionSampled = position;
    _sampledLookup = LookupInstallation();
    const ClosestNodeLookup& lookup = ClosestNodeSource();
    _lastAINodeSampled = lookup ? lookup(position) : nullptr;
    return _lastAINodeSampled;
}

void Actor::OnSceneLoaded(Engine::Scene) {
    _lastAINodeSampled = nullptr;
    _lastPositionSampled = Engine::Vector3(0, 0, 0);
    _sampledLookup = 0;
}

const Engine::TypeInfo& Actor::Type() {
    static const Engine::BaseOnlyType<Actor> info{
        Engine::TypeInfo::Define<Actor, Engine::Behaviour>("Actor")
            .Field("autoTargetPosition", &Actor::autoTargetPosition)
            .Message("OnObjectSpawned", &Actor::OnObjectSpawned)
            .Message("OnMultiplayerInstantiate", &Actor::OnMultiplayerInstantiate)};
    return info;
}
