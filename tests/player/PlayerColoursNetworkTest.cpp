// The player's colour calls between peers over the backend double: a request is answered only to the participant
// who sent it and only by the owner's device; colours are taken only from the owner of the copy.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "NetworkedActorFixture.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "framework/GlobalSaveData.h"
#include "framework/SaveGameManager.h"
#include "player/PlayerColours.h"
#include "player/PlayerInfo.h"

namespace {

using Testing::Living;
using Testing::Packet;
using Testing::PlayerPtr;

// These tests hand raw packets to the backend double and look at what follows: the call it
// recorded as sent, or the colour now on a player's body. SetUp stores three hues in the save
// settings, and an accepted request must send those same hues back. NetworkedPlayer builds the
// players, with the owner deciding whether this device answers for one or merely holds a copy.
// Each packet is delivered under a chosen sender, so what it claims and who sent it can disagree.
class PlayerColoursNetworkTest : public Testing::NetworkedActorFixture {
protected:
    void SetUp() override {
        NetworkedActorFixture::SetUp();
        saves = Engine::SceneObject::Create("SaveGameManager")->AddComponent<SaveGameManager>();
        Step();
        // A fatal failure here also skips the test body, so entry 0 is never indexed in an empty
        // list.
        ASSERT_FALSE(saves->globalSaveData.empty());
        GlobalSaveData& settings = *saves->globalSaveData[0];
        // The three hues differ, so an answer with swapped arguments cannot pass.
        settings.primaryColourHue = 10;
        settings.secondaryColourHue = 120;
        settings.illuminationColourHue = 200;
    }

    // A networked player of the owner with a body that shares one material.
    Player* NetworkedPlayer(const std::string& name, int viewID, const PlayerPtr& owner) {
        const Living made = Networked(name, viewID, owner);
        Player* player = made.object->GetComponent<Player>();
        Engine::SceneObject* body = Engine::SceneObject::Create(name + " body");
        body->transform()->SetParent(made.object->transform(), false);
        auto* renderer = body->AddComponent<Engine::SkinnedMeshRenderer>();
        // Every body points at the fixture's one material, so painting it in place would show in
        // `shared` and on every other body.
        renderer->sharedMaterial(&shared);
        player->_playerModel.push_back(body);
        auto record = std::make_shared<PlayerInfo>();
        record->isLocal = owner == local;
        record->multiplayerPlayer = owner;
        player->playerInfo = record;
        return player;
    }

    // Needs at least one body in `_playerModel`, and reads whichever material its renderer holds
    // now, which need not be `shared` any more.
    static Engine::Color BodyColour(const Player* player) {
        const Engine::Renderer* body = player->_playerModel.front()->GetComponent<Engine::Renderer>();
        return body->sharedMaterial()->GetColor("_Color");
    }

    SaveGameManager* saves = nullptr;
    Engine::Material shared;
};

TEST_F(PlayerColoursNetworkTest, TheColourCallsKeepTheirWireOrder) {
    // Further calls may follow these two; packets carry a method index instead of a name, so the
    // first two places are pinned.
    ASSERT_GE(Player::Type().AllRemotes().size(), 2u);
    EXPECT_EQ(Player::Type().AllRemotes()[0]->name, "OnRemoteSetColours");
    EXPECT_EQ(Player::Type().AllRemotes()[1]->name, "OnPlayerColoursRequested");
}

TEST_F(PlayerColoursNetworkTest, ARequestIsAnsweredOnlyToItsSenderByTheOwnersDevice) {
    Player* mine = NetworkedPlayer("Local player", 70, local);
    Player* copy = NetworkedPlayer("Other's player", 71, other);
    struct Case {
        const char* name;
        int viewID;
        PlayerPtr sender;
        int named;  // the player index the request names
        bool answered;
    };
    // Index 2 goes with `other` and 1 with `host`: the host naming 2 is refused, yet naming 1 is
    // answered. The last row names its sender correctly, so ownership of view 71 alone decides it.
    const Case cases[] = {
        {"the asker itself", 70, other, 2, true},
        {"a forged asker, to redirect the answer", 70, host, 2, false},
        {"the host asking for itself", 70, host, 1, true},
        {"a request to a copy this device does not own", 71, host, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Player* target = c.viewID == 70 ? mine : copy;
        // Both records start empty for each row, so the counts below belong to this request alone.
        backend.sent.clear();
        log().Clear();
        const auto request =
            Packet::Call(c.viewID, Index(target->GetComponent<MultiplayerView>(), "OnPlayerColoursRequested"))
                .Int32(c.named);
        backend.Deliver(request.bytes(), c.sender);
        if (!c.answered) {
            EXPECT_TRUE(backend.sent.empty());
            EXPECT_EQ(log().Count(Engine::LogLevel::Warning), 1) << "a refused call logs once";
            continue;
        }
        ASSERT_EQ(backend.sent.size(), 1u);
        SentCall answer = Sent(0);
        EXPECT_EQ(answer.mask, c.sender->mask()) << "to the asker alone";
        EXPECT_EQ(answer.method, Index(target->GetComponent<MultiplayerView>(), "OnRemoteSetColours"));
        // No expected hue is -1, so an argument left unread fails; the reads must follow the order
        // of sending.
        std::int32_t primary = -1, secondary = -1, illumination = -1;
        answer.arguments.Serialize(primary);
        answer.arguments.Serialize(secondary);
        answer.arguments.Serialize(illumination);
        EXPECT_EQ(primary, 10);
        EXPECT_EQ(secondary, 120);
        EXPECT_EQ(illumination, 200);
    }
}

TEST_F(PlayerColoursNetworkTest, ACopyTakesColoursOnlyFromItsOwner) {
    Player* copy = NetworkedPlayer("Other's player", 72, other);
    const Engine::Color before = BodyColour(copy);
    // The same bytes are delivered twice, so only the sender can explain the different outcomes.
    const auto colours =
        Packet::Call(72, Index(copy->GetComponent<MultiplayerView>(), "OnRemoteSetColours")).Int32(40).Int32(90).Int32(
            160);
    backend.Deliver(colours.bytes(), host);
    EXPECT_EQ(BodyColour(copy), before) << "the host does not own this player";
    backend.Deliver(colours.bytes(), other);
    EXPECT_EQ(BodyColour(copy), PlayerColours::CreateFromHues(40, 90, 160).primaryColour);
    EXPECT_EQ(shared.GetColor("_Color"), before) << "the copy painted its own material";
}

}  // namespace
