// Pickups between peers end to end, over the room service and the object manager: an ammunition pickup and a dropped
// weapon made by the host reach this peer as copies; this peer's player asks the host for them over the wire and is
// rewarded only by the host's confirmation, never by another member's forged one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RoomFixture.h"
#include "engine/core/Resources.h"
#include "game/GameSession.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerObjectManager.h"
#include "multiplayer/MultiplayerTemplateList.h"
#include "multiplayer/MultiplayerView.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/Pickup.h"
#include "player/Player.h"
#include "player/PlayerInventory.h"
#include "player/Weapon.h"

namespace Testing {
namespace {

constexpr int HostIndex = 0, LocalIndex = 1, MalloryIndex = 2;
constexpr std::int32_t PlayerView = 70;

class NetworkedPickupTest : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        auto* session = Engine::SceneObject::Create("Game")->AddComponent<GameSession>();
        session->connectivity = GameSession::Connectivity::Online;
        session->gameMode = GameSession::GameMode::Multiplayer;

        shotgun = Engine::SceneObject::CreateTemplate("Shotgun")->AddComponent<Weapon>();
        shotgun->maxAmmo = 50;
        auto list = std::make_unique<MultiplayerTemplateList>();
        list->templates = {PickupTemplate("DroppedShotgun", Pickup::RewardType::Weapon, true),
                           PickupTemplate("AmmoPickup", Pickup::RewardType::Ammo, false)};
        ASSERT_TRUE(Engine::Resources::Add("MultiplayerTemplateList", std::move(list)));

        hoster = &ConnectedToScriptedHost(LocalIndex);
        mallory = &Joined("Mallory", "ROOM");
        hoster->Send(Code(Msg::BroadcastPlayerAdded), Record(mallory->actorNumber(), "Mallory", MalloryIndex, 3), Me());
        hoster->Send(Code(Msg::PlayerJoined), std::int32_t{LocalIndex}, Me());
        Step(1);
        ASSERT_TRUE(local->isConnected());
        player = LocalPlayer();
    }

    EventReceivers Me() { return EventReceivers::Actors({LocalActor()}); }

    Engine::SceneObject* PickupTemplate(const std::string& name, Pickup::RewardType type, bool dropped) {
        Engine::SceneObject* object = Engine::SceneObject::CreateTemplate(name);
        object->AddComponent<MultiplayerView>();
        auto* pickup = object->AddComponent<Pickup>();
        pickup->_rewardType = type;
        pickup->_isTemporaryPickup = dropped;
        pickup->_rewardedWeapon = shotgun;
        Engine::SceneObject* model = Engine::SceneObject::CreateTemplate("Model");
        model->transform()->SetParent(object->transform(), false);
        pickup->_model = model;
        return object;
    }

    // This peer's player: a shotgun slot it has not unlocked, and a view it owns.
    Player* LocalPlayer() {
        Engine::SceneObject* object = Engine::SceneObject::Create("Local player");
        object->tag("Player");
        auto* view = object->AddComponent<MultiplayerView>();
        view->viewID(PlayerView);
        view->owner(local);
        object->AddComponent<Actor>();
        auto* health = object->AddComponent<ActorHealth>();
        auto* inventory = object->AddComponent<PlayerInventory>();
        inventory->selectableWeapons.emplace_back(shotgun);
        Player* made = object->AddComponent<Player>();
        made->actorHealth = health;
        made->inventory = inventory;
        object->SendMessage("OnMultiplayerInstantiate", local);
        return made;
    }

    // A call of a method of the pickup's view, as a member's buffer code writes it.
    static std::vector<std::uint8_t> PickupCall(std::int32_t viewID, std::int16_t method,
                                                std::vector<std::int32_t> arguments) {
        MultiplayerBuffer b;
        bool isCall = true;
        b.Serialize(viewID);
        b.Serialize(isCall);
        b.Serialize(method);
        for (std::int32_t& value : arguments) b.Serialize(value);
        return b.data();
    }
    // The calls this peer sent to the member for the view, as (method, first argument).
    std::vector<std::pair<std::int16_t, std::int32_t>> CallsTo(const ScriptedMember& member, std::int32_t viewID) {
        std::vector<std::pair<std::int16_t, std::int32_t>> found;
        for (const auto& e : member.EventsOf(Code(Msg::DataPacket))) {
            const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&e.content);
            if (!bytes) continue;
            MultiplayerBuffer buffer(*bytes);
            std::int32_t id = 0, argument = 0;
            bool isCall = false;
            std::int16_t method = -1;
            buffer.Serialize(id);
            buffer.Serialize(isCall);
            buffer.Serialize(method);
            buffer.Serialize(argument);
            if (id == viewID && isCall && !buffer.readFailed()) found.emplace_back(method, argument);
        }
        return found;
    }

    Weapon* shotgun = nullptr;
    Player* player = nullptr;
    ScriptedMember* hoster = nullptr;
    ScriptedMember* mallory = nullptr;
};

TEST_F(NetworkedPickupTest, TheHostsPickupsAreAskedForAndRewardedOnlyByTheHost) {
    struct Case {
        const char* what;
        std::int32_t templateIndex, viewID;
        std::int32_t confirmedAmmo;  // the host's word: a dropped weapon gives what its owner had left
        bool unlocks;
        bool removed;  // a dropped weapon goes when its owner removes it; a level pickup waits to respawn
    };
    const Case cases[] = {
        {"a dropped weapon", 0, 500, 7, true, true},
        {"an ammunition pickup for it", 1, 501, 20, true, false},
    };
    const std::int16_t requested = 0, pickedUp = 1;  // the pickup's remote calls in wire order
    int ammo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hoster->Send(Code(Msg::DataPacket), ManagerCreate(c.templateIndex, HostIndex, c.viewID, {0, 0, 5}), Me());
        Step(2);
        MultiplayerView* copyView = MultiplayerView::Find(c.viewID);
        ASSERT_NE(copyView, nullptr);
        EXPECT_EQ(copyView->owner()->playerIndex, HostIndex);
        Pickup* copy = copyView->sceneObject()->GetComponent<Pickup>();
        ASSERT_TRUE(copy->canPickup());

        copy->OnPlayerEntered(*player);
        Step(1);
        const auto asked = CallsTo(*hoster, c.viewID);
        ASSERT_EQ(asked.size(), 1u) << "this peer asks the owner, and nobody else";
        EXPECT_EQ(asked[0], (std::pair<std::int16_t, std::int32_t>{requested, PlayerView}));
        EXPECT_TRUE(CallsTo(*mallory, c.viewID).empty());
        EXPECT_EQ(player->inventory->GetAmmoCount(shotgun), ammo) << "nothing before the owner's answer";

        // Mallory answers in the host's place: nothing happens.
        mallory->Send(Code(Msg::DataPacket), PickupCall(c.viewID, pickedUp, {PlayerView, 50}), Me());
        Step(1);
        EXPECT_TRUE(copy->canPickup());
        EXPECT_EQ(player->inventory->GetAmmoCount(shotgun), ammo);

        hoster->Send(Code(Msg::DataPacket), PickupCall(c.viewID, pickedUp, {PlayerView, c.confirmedAmmo}), Me());
        Step(1);
        ammo += c.confirmedAmmo;
        EXPECT_EQ(player->inventory->GetAmmoCount(shotgun), ammo);
        EXPECT_EQ(player->inventory->IsWeaponAvailable(shotgun), c.unlocks);
        if (!c.removed) {
            EXPECT_FALSE(copy->canPickup()) << "taken until it respawns";
            continue;
        }
        // The dropped weapon is the owner's to remove, for every peer, through the object manager.
        hoster->Send(Code(Msg::DataPacket), ManagerDestroy(c.viewID), Me());
        Step(2);
        EXPECT_EQ(MultiplayerView::Find(c.viewID), nullptr);
    }
}

}  // namespace
}  // namespace Testing
