// The fixture of the player folder's tests between peers: actors with network views on a connected backend
// double, the wire index of a remote method, and a reader of the calls this peer sent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "HealthFixture.h"
#include "engine/core/Log.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "tests/multiplayer/MultiplayerFixture.h"

namespace Testing {

class NetworkedActorFixture : public HealthFixture, protected ConnectedPeers {
protected:
    void SetUp() override {
        HealthFixture::SetUp();
        Connect();
    }

    void TearDown() override {
        Disconnect();
        HealthFixture::TearDown();
    }

    // A networked actor owned by the participant; a copy when that is not the local one.
    Living Networked(const std::string& name, int viewID, const PlayerPtr& owner) {
        Options options;
        options.withView = true;
        options.viewID = viewID;
        Living made = Make(name, options);
        made.view->owner(owner);
        made.object->SendMessage("OnMultiplayerInstantiate", owner);
        return made;
    }

    static std::int16_t Index(MultiplayerView* view, const std::string& name) {
        const auto& methods = view->remoteMethods();
        for (std::size_t i = 0; i < methods.size(); ++i)
            if (methods[i].info->name == name) return static_cast<std::int16_t>(i);
        return -1;
    }

    // A forwarded hit as the attacker's peer sends it.
    static Packet ForwardedHit(const Living& victim, std::int32_t counter, std::int32_t attackerView, float damage) {
        Packet p = Packet::Call(victim.view->viewID(), Index(victim.view, "OnRemoteDamageInflict"));
        p.Int32(counter).Int32(attackerView).Float(damage);
        for (int i = 0; i < 9; ++i)
            p.Float(static_cast<float>(i));
        return p.Bit(false).Bit(false).Int32(3);
    }

    // Reads a sent call up to its method index.
    struct SentCall {
        std::int32_t viewID = 0;
        std::int16_t method = -1;
        std::uint32_t mask = 0;
        MultiplayerBuffer arguments;
    };
    SentCall Sent(std::size_t index) {
        SentCall call;
        const auto& sent = backend.sent.at(index);
        call.mask = sent.mask;
        call.arguments = MultiplayerBuffer(sent.bytes);
        bool isCall = false;
        call.arguments.Serialize(call.viewID);
        call.arguments.Serialize(isCall);
        call.arguments.Serialize(call.method);
        EXPECT_TRUE(isCall);
        return call;
    }

    int Warnings() { return log().Count(Engine::LogLevel::Warning); }
    int Errors() { return log().Count(Engine::LogLevel::Error); }

};

}  // namespace Testing
