// A multiplayer map's pickup between peers on the in-process room service: its owner's return after the respawn time
// reaches the other peer through the view's state, and a copy follows its owner's state, hiding and showing its
// model; on either peer the returning model dissolves in. The pickup is MP01's own, built from the map's file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/rendering/Renderer.h"
#include "game/GameSession.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerView.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/Pickup.h"
#include "player/Player.h"
#include "player/PlayerInventory.h"
#include "rendering/DissolveMaterialEffect.h"
#include "tests/multiplayer/RoomFixture.h"

namespace Testing {
namespace {

// Exchanges packets between this peer and scripted room members about pickups built one at a time
// from the map's own entries. When this peer hosts, it owns the pickup, and StatesSentTo reads
// back the states that a guest received. When a scripted member hosts, State writes the packets by
// hand and the test watches the local copy follow them. Both helpers rely on one layout, the view
// id, then the call flag, then the availability, so they must change together with what the
// pickup's view writes. Respawning and dissolving take game time, so the tests step whole
// stretches of frames.
constexpr std::int32_t PlayerView = 70;

class PickupSyncTest : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        // The three parent_path calls climb from this source file to tests/player, then to tests,
        // then to the folder that holds assets.
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets");
        auto* session = Engine::SceneObject::Create("Game")->AddComponent<GameSession>();
        session->connectivity = GameSession::Connectivity::Online;
        session->gameMode = GameSession::GameMode::Multiplayer;
    }

    // One of the map's pickups (by default its health pickup), built from MP01's own entry for it.
    static Pickup* MapPickup(const std::string& name = "HealthPickup") {
        std::ifstream file(Engine::SceneFile::PathOf("MP01"));
        const nlohmann::json scene = nlohmann::json::parse(file);
        for (const nlohmann::json& object : scene.at("objects")) {
            // An entry without a name compares as an empty string and is passed over instead of
            // throwing.
            if (object.value("name", "") != name) continue;
            // Wrapped in a scene of its own, the entry is built alone but keeps the map's
            // settings, such as the respawn time the tests wait for.
            const nlohmann::json one = {{"objects", nlohmann::json::array({object})}};
            // A failed build, an unknown name and an object without a Pickup all end in null,
            // which the tests assert against before they go on.
            if (!Engine::SceneFile::BuildFromText(one.dump(), "Scenes/MP01.json")) return nullptr;
            Engine::SceneObject* built = Engine::SceneObject::Find(name);
            return built ? built->GetComponent<Pickup>() : nullptr;
        }
        return nullptr;
    }

    static MultiplayerView* ViewOf(const Pickup* pickup) { return pickup->GetComponent<MultiplayerView>(); }
    static bool ModelShown(const Pickup* pickup) { return pickup->_model && pickup->_model->activeSelf(); }
    // Whether the pickup's model is dissolving in, drawn with the dissolve's copy of its own material.
    static bool DissolvingIn(const Pickup* pickup) {
        const DissolveEffect* dissolve = pickup->GetComponent<DissolveEffect>();
        if (!dissolve || !dissolve->dissolving() || !dissolve->dissolvingIn() || !pickup->_model) return false;
        const Engine::Renderer* model = pickup->_model->GetComponent<Engine::Renderer>();
        const std::vector<Engine::Material*> materials = dissolve->GetMaterials();
        // The dissolve must list two different materials and the model must be drawn with the
        // second. A dissolve that runs without reaching the renderer therefore doesn't count.
        return model && materials.size() == 2 && model->sharedMaterial() == materials[1] &&
               materials[0] != materials[1];
    }

    // This peer's wounded player, which a health pickup rewards.
    Player* WoundedLocalPlayer() {
        Engine::SceneObject* object = Engine::SceneObject::Create("Local player");
        object->tag("Player");
        auto* view = object->AddComponent<MultiplayerView>();
        view->viewID(PlayerView);
        view->owner(local);
        object->AddComponent<Actor>();
        auto* health = object->AddComponent<ActorHealth>();
        auto* inventory = object->AddComponent<PlayerInventory>();
        Player* made = object->AddComponent<Player>();
        made->actorHealth = health;
        made->inventory = inventory;
        object->SendMessage("OnMultiplayerInstantiate", local);
        // Set after the instantiate message, so 40 is what the pickup finds. At full health the
        // player would be refused and the pickup would stay untaken.
        health->health = 40;
        return made;
    }

    // The pickup's state in each sync packet the member received from this peer, in order.
    static std::vector<bool> StatesSentTo(const ScriptedMember& member, std::int32_t viewID) {
        std::vector<bool> states;
        for (const auto& e : member.EventsOf(Code(Msg::DataPacket))) {
            const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&e.content);
            if (!bytes) continue;
            MultiplayerBuffer buffer(*bytes);
            std::int32_t id = 0;
            // Starting as a call means that a packet too short to hold the flag is not mistaken
            // for a state.
            bool isCall = true, available = false;
            buffer.Serialize(id);
            buffer.Serialize(isCall);
            // Read before it is known whether the packet is a state of this view. In a remote call
            // the same place holds something else, so the value counts only once the id, the flag
            // and readFailed have been checked.
            buffer.Serialize(available);
            if (id == viewID && !isCall && !buffer.readFailed()) states.push_back(available);
        }
        return states;
    }

    // A sync packet for the view as its owner's peer writes it.
    static std::vector<std::uint8_t> State(std::int32_t viewID, bool available) {
        MultiplayerBuffer b;
        bool isCall = false;
        // Serialize writes here because the buffer starts empty. In StatesSentTo the same calls
        // read, because that buffer was made from received bytes.
        b.Serialize(viewID);
        b.Serialize(isCall);
        b.Serialize(available);
        return b.data();
    }

    EventReceivers Me() { return EventReceivers::Actors({LocalActor()}); }
    // Frame by frame at 60 a second, as the game's clock runs.
    void Seconds(float seconds) { Step(static_cast<int>(seconds * 60 + 0.5f)); }
};

TEST_F(PickupSyncTest, TheOwnersReturnAfterTheRespawnTimeReachesTheOtherPeer) {
    Host();
    Step(1);
    ScriptedMember& guest = Joined("Guest", "ROOM");
    Step(1);
    const auto allocation = guest.EventsOf(Code(Msg::PlayerAllocated));
    ASSERT_FALSE(allocation.empty());
    // The guest finishes joining by returning the first number of its allocation to the master
    // client.
    guest.Send(Code(Msg::RequestJoin), std::int32_t{std::get<std::vector<std::int32_t>>(allocation[0].content).at(0)},
               EventReceivers::MasterClient());
    Step(1);

    Pickup* pickup = MapPickup();
    ASSERT_NE(pickup, nullptr);
    MultiplayerView* view = ViewOf(pickup);
    ASSERT_NE(view, nullptr);
    // Six frames, 0.1 s, give the view time to send. Exactly one state is expected below, because
    // the pickup does not change meanwhile.
    Step(6);
    ASSERT_TRUE(view->isMine()) << "a map's pickup is the host's";
    ASSERT_TRUE(pickup->canPickup());
    EXPECT_EQ(StatesSentTo(guest, view->viewID()), (std::vector<bool>{true}));

    Player* player = WoundedLocalPlayer();
    pickup->OnPlayerEntered(*player);
    ASSERT_FALSE(pickup->canPickup());
    EXPECT_FALSE(ModelShown(pickup));
    Step(6);
    EXPECT_EQ(StatesSentTo(guest, view->viewID()), (std::vector<bool>{true, false}));

    // Six frames have already passed since the pickup was taken, so this wait ends about 0.4 s
    // before the return. The next one, 0.55 s or 33 frames, ends about 0.15 s after it, early
    // enough to catch the model still dissolving.
    Seconds(pickup->_respawnTime - 0.5f);
    EXPECT_FALSE(DissolvingIn(pickup)) << "nothing to see while it is gone";
    Seconds(0.55f);
    EXPECT_TRUE(pickup->canPickup()) << "back on its owner's timer";
    EXPECT_TRUE(ModelShown(pickup));
    EXPECT_TRUE(DissolvingIn(pickup)) << "and it dissolves in";
    Seconds(1.5f);
    EXPECT_FALSE(pickup->GetComponent<DissolveEffect>()->dissolving()) << "whole again within a second";
    EXPECT_EQ(StatesSentTo(guest, view->viewID()), (std::vector<bool>{true, false, true}))
        << "the return reaches the other peer, and an unchanged state is not sent again";
}

// Each of the map's pickups is shared through its view and returns dissolving in.
TEST_F(PickupSyncTest, EveryPickupOfTheMapIsItsViewsStateAndReturnsDissolvingIn) {
    Host();
    Step(1);
    Player* player = WoundedLocalPlayer();
    for (const char* name : {"HealthPickup", "LauncherPickupSouth", "LauncherPickupNorth"}) {
        SCOPED_TRACE(name);
        Pickup* pickup = MapPickup(name);
        ASSERT_NE(pickup, nullptr);
        Step(2);
        MultiplayerView* view = ViewOf(pickup);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->observed.get(), pickup) << "the view carries the pickup's state";
        ASSERT_TRUE(view->isMine());
        pickup->OnPlayerEntered(*player);
        ASSERT_FALSE(pickup->canPickup()) << "taken";
        // The margin is kept small: 0.1 s after the return the pickup can be taken again while its
        // dissolve is still running. A longer wait would miss the dissolve.
        Seconds(pickup->_respawnTime + 0.1f);
        EXPECT_TRUE(pickup->canPickup()) << "back on its owner's timer";
        EXPECT_TRUE(DissolvingIn(pickup));
    }
}

TEST_F(PickupSyncTest, ACopyFollowsItsOwnersStateAndNobodyElses) {
    ScriptedMember& hoster = ConnectedToScriptedHost(1);
    ScriptedMember& mallory = Joined("Mallory", "ROOM");
    // The host introduces the third member as a player, so that its packet below is turned down
    // for not coming from the view's owner and not because the sender is unknown.
    hoster.Send(Code(Msg::BroadcastPlayerAdded), Record(mallory.actorNumber(), "Mallory", 2, 3), Me());
    hoster.Send(Code(Msg::PlayerJoined), std::int32_t{1}, Me());
    Step(1);
    Pickup* copy = MapPickup();
    ASSERT_NE(copy, nullptr);
    const std::int32_t id = ViewOf(copy)->viewID();
    Step(2);
    // The rest of the test means something only on a copy. If this peer owned the pickup, its own
    // timer would bring it back.
    ASSERT_FALSE(ViewOf(copy)->isMine());
    ASSERT_TRUE(copy->canPickup());

    hoster.Send(Code(Msg::DataPacket), State(id, false), Me());
    Step(2);
    EXPECT_FALSE(copy->canPickup()) << "taken on the owner's peer";
    EXPECT_FALSE(ModelShown(copy));

    // The id and the layout are correct and only the sender is wrong. The host sends the same
    // bytes at the end of the test and is obeyed.
    mallory.Send(Code(Msg::DataPacket), State(id, true), Me());
    Step(2);
    EXPECT_FALSE(copy->canPickup()) << "only the owner's state counts";

    Seconds(copy->_respawnTime + 0.5f);
    EXPECT_FALSE(copy->canPickup()) << "a copy never returns on its own timer";

    EXPECT_FALSE(DissolvingIn(copy));

    hoster.Send(Code(Msg::DataPacket), State(id, true), Me());
    Step(2);
    EXPECT_TRUE(copy->canPickup()) << "returned on the owner's peer, so here too";
    EXPECT_TRUE(ModelShown(copy));
    EXPECT_TRUE(DissolvingIn(copy)) << "the peer's report dissolves it in";
}

}  // namespace
}  // namespace Testing
