// The fixture of the remote-call tests: a session front, a backend double with three remote participants, a
// networked object with two probe components, and a packet builder that works on the bit stream directly.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RpcTestTypes.h"
#include "TestBackend.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/EngineTest.h"
#include "framework/BitBuffer.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerTypes.h"
#include "multiplayer/MultiplayerView.h"

namespace Testing {

// Hand-made packets, bit by bit, for pinning layouts and forging hostile ones.
class Packet {
public:
    Packet& Bits(std::uint32_t value, int numBits) {
        _bits.Write(value, numBits);
        return *this;
    }
    Packet& Int32(std::int32_t value) { return Bits(static_cast<std::uint32_t>(value), 32); }
    Packet& Int16(std::int16_t value) { return Bits(static_cast<std::uint16_t>(value), 16); }
    Packet& Bit(bool value) { return Bits(value ? 1 : 0, 1); }
    Packet& Float(float value) { return Bits(std::bit_cast<std::uint32_t>(value), 32); }
    Packet& Text(const std::string& text) {
        Int32(static_cast<std::int32_t>(text.size()));
        for (char c : text)
            Bits(static_cast<std::uint8_t>(c), 8);
        return *this;
    }
    // The start of a remote call: view id, the remote-call bit and the method index.
    static Packet Call(std::int32_t viewID, std::int16_t method) {
        Packet p;
        p.Int32(viewID).Bit(true).Int16(method);
        return p;
    }
    std::vector<std::uint8_t> bytes() const { return _bits.ToArray(); }

private:
    Framework::BitBuffer _bits;
};

class MultiplayerFixture : public Engine::Testing::EngineTest {
protected:
    static constexpr int ViewID = 42;

    void SetUp() override {
        EngineTest::SetUp();
        RegisterMultiplayerTypes();
        RegisterRpcTestTypes();
        Calls().clear();
        front = Engine::SceneObject::Create("Session")->AddComponent<Multiplayer>();
        local = Multiplayer::player();
        local->state = MultiplayerPlayer::ConnectionState::Connected;
        host = backend.AddRemote(1);
        other = backend.AddRemote(2);
        waiting = backend.AddRemote(3, MultiplayerPlayer::ConnectionState::WaitingToJoin);
        backend.host = host;
        Multiplayer::SwitchBackend(&backend);

        networked = Engine::SceneObject::Create("Crate");
        view = networked->AddComponent<MultiplayerView>();
        probe = networked->AddComponent<RpcProbe>();
        networked->AddComponent<SecondProbe>();
        view->observed = probe;
        view->viewID(ViewID);
        log().Clear();
    }

    void TearDown() override {
        Multiplayer::SwitchBackend(nullptr);
        EngineTest::TearDown();
    }

    // The wire index of a method on the test object.
    int IndexOf(const std::string& name) {
        const auto& methods = view->remoteMethods();
        for (std::size_t i = 0; i < methods.size(); ++i)
            if (methods[i].info->name == name) return static_cast<int>(i);
        return -1;
    }

    int Errors() { return log().Count(Engine::LogLevel::Error); }

    std::vector<std::string> CallTexts() const {
        std::vector<std::string> texts;
        for (const auto& c : Calls())
            texts.push_back(c.call);
        return texts;
    }

    TestBackend backend;
    Multiplayer* front = nullptr;
    PlayerPtr local, host, other, waiting;
    Engine::SceneObject* networked = nullptr;
    MultiplayerView* view = nullptr;
    RpcProbe* probe = nullptr;
};

// A connected local participant with a host (actor 1) and another member (actor 2) on a test backend, for
// fixtures of other folders whose objects talk over the network.
struct ConnectedPeers {
    TestBackend backend;
    PlayerPtr local, host, other;

    void Connect() {
        Engine::SceneObject::Create("Front")->AddComponent<Multiplayer>();
        local = Multiplayer::player();
        local->state = MultiplayerPlayer::ConnectionState::Connected;
        host = backend.AddRemote(1);
        other = backend.AddRemote(2);
        backend.host = host;
        Multiplayer::SwitchBackend(&backend);
    }
    void Disconnect() { Multiplayer::SwitchBackend(nullptr); }
};

}  // namespace Testing
