// The fixture of a networked match on the sample map over the in-process room service: this process is one peer,
// booted from the title scene with the game's own menus, session and starter; the other peers are scripted members
// of the same room that speak the game's wire format with the game's own buffer code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/network/InProcessRoomService.h"
#include "engine/network/RoomService.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/GameStarter.h"
#include "game/LevelMetadata.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "multiplayer/EngineMultiplayerBackend.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerView.h"
#include "tests/game/GameFlowTest.h"

namespace Testing {

class RoomMatchFixture : public GameFlowTest {
protected:
    using Msg = EngineMultiplayerBackend::MsgId;
    using State = GameController::State;
    using PlayerPtr = std::shared_ptr<MultiplayerPlayer>;

    static constexpr std::int32_t SessionViewID = 1;     // the title scene's session
    static constexpr std::int32_t ControllerViewID = 2;  // the level's common object
    static constexpr std::int32_t VotingViewID = 4;      // the map's voting system

    static std::uint8_t Code(Msg id) { return static_cast<std::uint8_t>(id); }

    void SetUp() override {
        GameFlowTest::SetUp();
        Engine::SceneManager::LoadScene("MainMenu");
        Step(2);
        // The title's own room backend, on its persistent network object, made the session's backend as the runner
        // makes it.
        backend = Engine::FindObjectOfType<EngineMultiplayerBackend>();
        ASSERT_NE(backend, nullptr) << "the title holds the room backend";
        Multiplayer::SwitchBackend(backend);
        Step(1);
    }

    void TearDown() override {
        Multiplayer::SwitchBackend(nullptr);
        GameFlowTest::TearDown();
    }

    Engine::InProcessRoomService& service() { return Engine::RoomService::inProcess(); }
    int LocalActor() { return Engine::RoomService::client().localMember().actorNumber; }
    Engine::EventReceivers ToMe() { return Engine::EventReceivers::Actors({LocalActor()}); }

    Engine::ScriptedMember& Member(const std::string& nickname) {
        members.push_back(std::make_unique<Engine::ScriptedMember>(service(), nickname));
        members.back()->client().ConnectUsingSettings();
        service().Pump();
        return *members.back();
    }

    // This peer hosts "ROOM"; each named member joins and is admitted.
    std::vector<Engine::ScriptedMember*> HostWith(const std::vector<std::string>& names) {
        backend->CreateNamedRoom("room");
        Step(2);
        backend->RequestJoin();
        std::vector<Engine::ScriptedMember*> joined;
        for (const auto& name : names) {
            Engine::ScriptedMember& m = Member(name);
            m.client().JoinRoom("ROOM");
            service().Pump();
            Step(1);
            const auto allocation = m.EventsOf(Code(Msg::PlayerAllocated));
            EXPECT_EQ(allocation.size(), 1u) << name;
            if (allocation.empty()) continue;
            const int index = std::get<std::vector<std::int32_t>>(allocation[0].content).at(0);
            m.Send(Code(Msg::RequestJoin), std::int32_t{index}, Engine::EventReceivers::MasterClient());
            Step(1);
            joined.push_back(&m);
        }
        return joined;
    }

    static std::vector<std::string> Record(int actor, const std::string& name, int index, int state) {
        return {std::to_string(actor), name, std::to_string(index), std::to_string(state)};
    }

    // A scripted host of "ROOM" (index 0) that admits this peer as index 1; the other named members are in the room
    // as the following indices, admitted too.
    Engine::ScriptedMember& JoinScriptedHost(const std::vector<std::string>& others = {}) {
        Engine::ScriptedMember& host = Member("Hoster");
        host.client().CreateRoom("ROOM", {.maxPlayers = 4, .isVisible = false, .isOpen = true});
        service().Pump();
        backend->JoinNamedRoom("ROOM");
        Step(2);
        host.Send(Code(Msg::PlayerAdded), Record(host.actorNumber(), "Hoster", 0, 3), ToMe());
        int index = 2;
        for (const auto& name : others) {
            Engine::ScriptedMember& m = Member(name);
            m.client().JoinRoom("ROOM");
            service().Pump();
            host.Send(Code(Msg::PlayerAdded), Record(m.actorNumber(), name, index++, 3), ToMe());
        }
        host.Send(Code(Msg::PlayerAllocated), std::vector<std::int32_t>{1}, ToMe());
        Step(3);
        backend->RequestJoin();
        host.Send(Code(Msg::PlayerJoined), std::int32_t{1});
        Step(2);
        return host;
    }

    PlayerPtr Participant(int index) { return backend->GetPlayerByIndex(index); }

    // The wire index of a method on this peer's view: every peer runs the same code, so it is the sender's too.
    static std::int16_t MethodIndex(MultiplayerView& on, const std::string& name) {
        const auto& methods = on.remoteMethods();
        for (std::size_t i = 0; i < methods.size(); ++i)
            if (methods[i].info->name == name) return static_cast<std::int16_t>(i);
        ADD_FAILURE() << name << " is not remote-callable";
        return -1;
    }

    // The bytes of a remote call on the view registered here under the id, as a peer's buffer code writes them.
    template <class... Args>
    static std::vector<std::uint8_t> CallPacket(std::int32_t viewID, const std::string& method, Args... arguments) {
        MultiplayerView* view = MultiplayerView::Find(viewID);
        EXPECT_NE(view, nullptr) << "no view " << viewID;
        MultiplayerBuffer buffer;
        bool isRemoteCall = true;
        std::int16_t index = view ? MethodIndex(*view, method) : -1;
        buffer.Serialize(viewID);
        buffer.Serialize(isRemoteCall);
        buffer.Serialize(index);
        (buffer.Serialize(arguments), ...);
        return buffer.data();
    }

    template <class... Args>
    void Call(Engine::ScriptedMember& from, std::int32_t viewID, const std::string& method, Args... arguments) {
        from.Send(Code(Msg::DataPacket), CallPacket(viewID, method, arguments...), ToMe());
    }

    // The remote calls a member received, by view and method name, each positioned at its first argument.
    std::vector<MultiplayerBuffer> CallsReceived(const Engine::ScriptedMember& member, std::int32_t viewID,
                                                 const std::string& method) {
        std::vector<MultiplayerBuffer> found;
        MultiplayerView* view = MultiplayerView::Find(viewID);
        if (!view) return found;
        const std::int16_t wanted = MethodIndex(*view, method);
        for (const auto& event : member.EventsOf(Code(Msg::DataPacket))) {
            const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&event.content);
            if (!bytes) continue;
            MultiplayerBuffer buffer(*bytes);
            std::int32_t id = 0;
            bool isRemoteCall = false;
            std::int16_t index = -1;
            buffer.Serialize(id);
            buffer.Serialize(isRemoteCall);
            buffer.Serialize(index);
            if (id == viewID && isRemoteCall && index == wanted) found.push_back(buffer);
        }
        return found;
    }

    static GameStarter* Starter() {
        const MenuManagerFactory* factory = MenuManagerFactory::instance();
        MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
        return manager ? manager->gameStarter.get() : nullptr;
    }
    static std::string Scene() { return Engine::SceneManager::GetActiveScene().name(); }
    static State CurrentState() {
        const GameController* controller = GameController::instance();
        return controller ? controller->state() : State::Initialising;
    }
    bool StepUntil(State state, int frames = 900) {
        for (int i = 0; i < frames; ++i) {
            if (GameController::hasInstance() && CurrentState() == state && Scene() == "MP01") return true;
            Step();
        }
        return false;
    }

    // Starts an online deathmatch on the sample map through the title's starter, as the multiplayer menu does.
    void StartMatch(int fragLimit) {
        const auto map = LevelMetadata::instance()->GetMultiplayerDetails("MP01");
        ASSERT_NE(map, nullptr);
        ASSERT_NE(Starter(), nullptr);
        Starter()->StartNewMultiplayerGame(GameSession::Connectivity::Online, GameSession::GameMode::Multiplayer,
                                           GameSession::MultiplayerMode::Deathmatch, 1, 0, fragLimit, *map);
        ASSERT_TRUE(StepUntil(State::WaitingForPlayers));
    }

    EngineMultiplayerBackend* backend = nullptr;
    std::vector<std::unique_ptr<Engine::ScriptedMember>> members;
};

}  // namespace Testing
