// The multiplayer folder's registration: components, the enumerations no type of it stores, and the class-wide state
// each engine start resets.
#include "multiplayer/MultiplayerVotingSystem.h"
#include "multiplayer/MultiplayerTypes.h"

#include "engine/core/EngineLoop.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/TypeInfo.h"
#include "engine/network/RoomService.h"
#include "multiplayer/EngineLANMatchmaker.h"
#include "multiplayer/EngineMatchmaker.h"
#include "multiplayer/EngineMultiplayerChannel.h"
#include "multiplayer/EngineMultiplayerBackend.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerObjectManager.h"
#include "multiplayer/MultiplayerTemplateList.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerView.h"
#include "multiplayer/NetworkGameListing.h"
#include "multiplayer/NetworkLobbyController.h"
#include "multiplayer/SyncedRigidbody.h"
#include "multiplayer/RemoteCallMode.h"
#include "multiplayer/ViewSyncMode.h"

// Makes the multiplayer components and enumerations known to the engine's type registry, and hooks
// the folder's static state into the engine's reset. The registrations run again on each call,
// while a static flag lets the reset be added only once. When the reset runs, it clears the room
// service, then the statics of Multiplayer, then the view dictionary and current sender, so no
// view or player of the previous run can still be found by id.
void RegisterMultiplayerTypes() {
    using Engine::EnumInfo;
    using Engine::TypeInfo;
    Engine::RegisterType<Multiplayer>();
    Engine::RegisterType<MultiplayerVotingSystem>();
    Engine::RegisterType<MultiplayerView>();
    Engine::RegisterType<EngineMatchmaker>();
    Engine::RegisterType<EngineMultiplayerBackend>();
    Engine::RegisterType<EngineMultiplayerChannel>();
    Engine::RegisterType<EngineLANMatchmaker>();
    Engine::RegisterType<NetworkLobbyController>();
    Engine::RegisterType<NetworkGameListing>();
    Engine::RegisterType<MultiplayerObjectManager>();
    Engine::RegisterType<MultiplayerTemplateList>();
    Engine::RegisterType<SyncedRigidbody>();

    // ViewSyncMode is absent here because MultiplayerView::Type() defines it alongside the field
    // that stores it.
    TypeInfo::RegisterEnum(EnumInfo::Define<RemoteCallMode>("RemoteCallMode")
                               .Value("Server", RemoteCallMode::Server)
                               .Value("Others", RemoteCallMode::Others)
                               .Value("All", RemoteCallMode::All));
    TypeInfo::RegisterEnum(EnumInfo::Define<MultiplayerBuffer::SerializeMode>("MultiplayerBuffer::SerializeMode")
                               .Value("Reading", MultiplayerBuffer::SerializeMode::Reading)
                               .Value("Writing", MultiplayerBuffer::SerializeMode::Writing));
    using PlayerState = MultiplayerPlayer::ConnectionState;
    TypeInfo::RegisterEnum(EnumInfo::Define<PlayerState>("MultiplayerPlayer::ConnectionState")
                               .Value("Disconnected", PlayerState::Disconnected)
                               .Value("Connecting", PlayerState::Connecting)
                               .Value("WaitingToJoin", PlayerState::WaitingToJoin)
                               .Value("Connected", PlayerState::Connected));

    // The flag guards only what follows it. Without it, a second call would add a second callback
    // and the same state would be cleared twice at each reset.
    static bool resetsAdded = false;
    if (resetsAdded) return;
    resetsAdded = true;
    Engine::EngineLoop::AddReset([] {
        Engine::RoomService::Reset();
        Multiplayer::ResetStatics();
        MultiplayerView::ResetStatics();
    });
}
