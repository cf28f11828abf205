// The fixture of the session's exchange between peers: this process is one peer with a session, a view and the
// multiplayer front; the others are scripted through a fake transport, speaking the wire format.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "game/GameSession.h"
#include "menus/DialogController.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/MultiplayMenuController.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerTypes.h"
#include "multiplayer/MultiplayerView.h"
#include "tests/game/FakeMultiplayerBackend.h"
#include "tests/game/GameFlowTest.h"

using PlayerPtr = std::shared_ptr<MultiplayerPlayer>;

// A remote call as it travels: the view id, the remote-call bit, the method index, then the arguments.
struct WireCall {
    std::int32_t viewID = 0;
    bool isRemoteCall = false;
    std::int16_t method = -1;
    MultiplayerBuffer arguments;  // positioned at the first argument

    template <class T>
    T Read() {
        T value{};
        arguments.Serialize(value);
        return value;
    }
};

inline WireCall Decode(const std::vector<std::uint8_t>& bytes) {
    WireCall call;
    call.arguments = MultiplayerBuffer(bytes);
    call.arguments.Serialize(call.viewID);
    call.arguments.Serialize(call.isRemoteCall);
    call.arguments.Serialize(call.method);
    return call;
}

class SessionNetworkTest : public GameFlowTest {
protected:
    static constexpr int SessionViewID = 7;

    void SetUp() override {
        GameFlowTest::SetUp();
        RegisterMultiplayerTypes();
        Engine::SceneObject::Create("Multiplayer")->AddComponent<Multiplayer>();
        local = Multiplayer::player();
        local->name = "Local";
        local->state = MultiplayerPlayer::ConnectionState::Connected;

        Engine::SceneObject* object = Engine::SceneObject::Create("GameSession");
        view = object->AddComponent<MultiplayerView>();
        view->viewID(SessionViewID);
        session = object->AddComponent<GameSession>();
        Multiplayer::SwitchBackend(&backend);
    }

    void TearDown() override {
        Multiplayer::SwitchBackend(nullptr);
        GameFlowTest::TearDown();
    }

    // This peer joins a session hosted by player 1.
    void AsClient() {
        hostPeer = FakeMultiplayerBackend::MakePlayer(1, "Host");
        local->playerIndex = 2;
        thirdPeer = FakeMultiplayerBackend::MakePlayer(3, "Third");
        backend.members = {local, hostPeer, thirdPeer};
        backend.host = hostPeer;
    }

    // This peer hosts; player 2 joins and player 3 is already in.
    void AsHost() {
        local->playerIndex = 0;
        joiner = FakeMultiplayerBackend::MakePlayer(2, "Joiner");
        thirdPeer = FakeMultiplayerBackend::MakePlayer(3, "Third");
        backend.members = {local, joiner, thirdPeer};
        backend.host = local;
    }

    std::int16_t MethodIndex(const std::string& name) { return MethodIndexOn(*view, name); }

    // The wire index of a remote-callable method on the view's object.
    static std::int16_t MethodIndexOn(MultiplayerView& on, const std::string& name) {
        const auto& methods = on.remoteMethods();
        for (std::size_t i = 0; i < methods.size(); ++i)
            if (methods[i].info->name == name) return static_cast<std::int16_t>(i);
        ADD_FAILURE() << name << " is not remote-callable";
        return -1;
    }

    // The bytes of a call of the session's method as a peer would send it.
    template <class... Args>
    std::vector<std::uint8_t> Packet(const std::string& method, Args... arguments) {
        return CallPacket(*view, SessionViewID, method, arguments...);
    }

    // The bytes of a call of a method on the view registered under the id, as a peer would send it.
    template <class... Args>
    static std::vector<std::uint8_t> CallPacket(MultiplayerView& on, std::int32_t id, const std::string& method,
                                                Args... arguments) {
        MultiplayerBuffer buffer;
        bool isRemoteCall = true;
        std::int16_t index = MethodIndexOn(on, method);
        buffer.Serialize(id);
        buffer.Serialize(isRemoteCall);
        buffer.Serialize(index);
        (buffer.Serialize(arguments), ...);
        return buffer.data();
    }

    // Player 1's dialog and multiplayer menu, made by the menu factory from a template.
    DialogController* MakePlayerOneMenus() {
        Engine::SceneObject* menuTemplate = Engine::SceneObject::CreateTemplate("MenuManager");
        auto* manager = menuTemplate->AddComponent<MenuManager>();
        manager->dialogController = menuTemplate->AddComponent<DialogController>();
        manager->multiplayerMenuController = menuTemplate->AddComponent<MultiplayMenuController>();
        auto* factory = Engine::SceneObject::Create("Menus")->AddComponent<MenuManagerFactory>();
        SetField(*factory, "_menuManagerTemplate", Engine::Ref<MenuManager>(manager));
        factory->RegenerateMenuManagers(1);
        MenuManager* playerOne = factory->GetMenuManager(0);
        return playerOne ? playerOne->dialogController.get() : nullptr;
    }

    // Writes a field as a scene would, through the registration table.
    template <class T, class V>
    static void SetField(T& object, const std::string& name, const V& value) {
        const Engine::FieldInfo* field = T::Type().FindField(name);
        ASSERT_NE(field, nullptr) << name;
        *static_cast<V*>(field->addressInObject(&object)) = value;
    }

    int SentCalls(const std::string& method) {
        int count = 0;
        for (const auto& packet : backend.sent) count += Decode(packet.bytes).method == MethodIndex(method);
        return count;
    }

    FakeMultiplayerBackend backend;
    PlayerPtr local, hostPeer, joiner, thirdPeer;
    MultiplayerView* view = nullptr;
    GameSession* session = nullptr;
};
