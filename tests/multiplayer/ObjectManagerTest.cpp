// The object manager over the room backend: creation with its call and acknowledgement, creations, destructions and
// acknowledgements forged by members that do not own the object, taken view ids, a leaver's objects, the old host's
// objects gone before the hand-over is announced, and sync traffic held back from each peer until it acknowledges.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "RoomFixture.h"
#include "engine/core/Resources.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerObjectManager.h"
#include "multiplayer/MultiplayerTemplateList.h"
#include "multiplayer/MultiplayerView.h"
#include "multiplayer/SyncedRigidbody.h"

namespace Testing {
namespace {

// Records every "OnMultiplayerInstantiate" its object hears, with the owner's index.
class SpawnProbe : public Engine::Behaviour {
public:
    // One entry per message heard, so comparing the whole vector with a single index checks both
    // the owner and that the message came exactly once.
    std::vector<int> owners;
    void OnMultiplayerInstantiate(std::shared_ptr<MultiplayerPlayer> owner) {
        // A null owner is kept as -1, which no seat index in these tests uses.
        owners.push_back(owner ? owner->playerIndex : -1);
    }
    static const Engine::TypeInfo& Type() {
        // Built once, on first use. The message is matched by its string, so the name given here
        // has to stay the one the manager sends.
        static const auto info = Engine::TypeInfo::Define<SpawnProbe, Engine::Behaviour>("SpawnProbe")
                                     .Message("OnMultiplayerInstantiate", &SpawnProbe::OnMultiplayerInstantiate);
        return info;
    }
};

constexpr std::int32_t ManagerID = MultiplayerObjectManager::reservedId;
// Seats, not room actor numbers. They also select the bits of a view's scope mask: the host is 1
// << 0 = 1 and Mallory 1 << 2 = 4.
constexpr int HostIndex = 0, LocalIndex = 1, MalloryIndex = 2;

// Seats the local peer between a scripted host and a second member, Mallory, and gives both the
// packets to send it. Tests send raw manager calls, step the session, then read the manager's
// list, the view registry and what the members received.
class ObjectManagerTest : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        Engine::RegisterType<SpawnProbe>();
        rocket = Engine::SceneObject::CreateTemplate("Rocket");
        rocket->AddComponent<MultiplayerView>();
        rocket->AddComponent<SpawnProbe>();
        bare = Engine::SceneObject::CreateTemplate("Bare");
        auto list = std::make_unique<MultiplayerTemplateList>();
        // The order fixes the template indices used in the packets: 0 is the rocket, 1 the
        // template without a view, and 2 is already past the end.
        list->templates = {rocket, bare};
        ASSERT_TRUE(Engine::Resources::Add("MultiplayerTemplateList", std::move(list)));
        crate = Engine::SceneObject::Create("Crate")->AddComponent<MultiplayerView>();
        // An ordinary scene view occupies this id, so a creation packet that names it collides
        // with something the manager did not make.
        crate->viewID(TakenID);
        manager = MultiplayerObjectManager::instance();
        ASSERT_NE(manager, nullptr);
        // HostSideTest stops here and becomes host itself. In that case hoster and mallory stay
        // null, so its tests must not use them.
        if (!asClient) return;
        hoster = &ConnectedToScriptedHost(LocalIndex);
        mallory = &Joined("Mallory", "ROOM");
        // Mallory has a room connection already; this announcement from the host gives her seat 2.
        // The assertion below makes sure the local peer knows her before a test relies on that
        // index.
        hoster->Send(Code(Msg::BroadcastPlayerAdded), Record(mallory->actorNumber(), "Mallory", MalloryIndex, 3),
                     Me());
        Step(1);
        ASSERT_NE(Multiplayer::GetPlayerFromIndex(MalloryIndex), nullptr);
    }

    // Addresses the local peer alone, so a scripted packet is not delivered to the other member as
    // well. The actor number is looked up at each call, because it exists only once the room is
    // joined.
    EventReceivers Me() { return EventReceivers::Actors({LocalActor()}); }

    static MultiplayerBuffer Call(std::int16_t method) { return ManagerCall(method); }
    static std::vector<std::uint8_t> Create(std::int32_t templateIndex, int ownerIndex, std::int32_t viewID,
                                            Engine::Vector3 position = {1, 2, 3}) {
        return ManagerCreate(templateIndex, ownerIndex, viewID, position);
    }
    static std::vector<std::uint8_t> Ack(int playerIndex, std::int32_t viewID) {
        // Method 1 is the acknowledgement. Its arguments are the acknowledging player's index,
        // then the view id; swapping them would still give a packet of the same length.
        MultiplayerBuffer b = Call(1);
        std::int32_t player = playerIndex;
        b.Serialize(player);
        b.Serialize(viewID);
        return b.data();
    }
    static std::vector<std::uint8_t> Destroy(std::int32_t viewID) { return ManagerDestroy(viewID); }

    // The instance the manager holds under the id, or none.
    Engine::SceneObject* Instance(int viewID) {
        // An entry can outlive its object, in which case its reference yields null. A null result
        // therefore means either no entry or an entry whose object is gone.
        for (const auto& entry : manager->syncedInstances())
            if (entry.viewID == viewID) return entry.instance.get();
        return nullptr;
    }
    // Packets for the view id that a member received from the local peer.
    std::vector<std::vector<std::uint8_t>> PacketsFor(const ScriptedMember& member, std::int32_t viewID) {
        // Searches everything the member has received since it joined, not just the last step, so
        // results accumulate over a test. Tests that look for new traffic compare with an earlier
        // count.
        std::vector<std::vector<std::uint8_t>> found;
        for (const auto& e : member.EventsOf(Code(Msg::DataPacket))) {
            const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&e.content);
            if (!bytes) continue;
            MultiplayerBuffer buffer(*bytes);
            std::int32_t id = 0;
            // A data packet opens with the view id. Reading that much is enough to sort it, and
            // the untouched bytes are returned for exact comparison.
            buffer.Serialize(id);
            if (id == viewID) found.push_back(*bytes);
        }
        return found;
    }

    // Read by SetUp, so a derived fixture has to change it before calling the base SetUp.
    bool asClient = true;
    static constexpr int TakenID = 42;
    Engine::SceneObject* rocket = nullptr;
    Engine::SceneObject* bare = nullptr;
    MultiplayerView* crate = nullptr;
    MultiplayerObjectManager* manager = nullptr;
    ScriptedMember* hoster = nullptr;
    ScriptedMember* mallory = nullptr;
};

// A remote call carries its method as a position in this list, so the order is part of the
// protocol: Ack writes 1 and the debug counter test writes 3. Inserting or reordering a method
// would shift those numbers.
TEST_F(ObjectManagerTest, TheManagersViewHoldsTheReservedIdAndTheMethodsInWireOrder) {
    MultiplayerView* own = manager->view();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->viewID(), ManagerID);
    EXPECT_EQ(MultiplayerView::Find(ManagerID), own);
    std::vector<std::string> names;
    for (const auto& m : own->remoteMethods()) names.push_back(m.info->name);
    EXPECT_EQ(names, (Strings{"OnMultiplayerInstantiate", "OnMultiplayerInstantiateAck", "OnMultiplayerDestroy",
                              "DebugCounter"}));
}

TEST_F(ObjectManagerTest, ACreationIsCalledOnTheOthersAndItsTrafficWaitsForEachAcknowledgement) {
    Engine::SceneObject* made = Multiplayer::NetworkInstantiate(rocket, {4, 5, 6}, Engine::QuaternionIdentity);
    ASSERT_NE(made, nullptr);
    auto* madeView = made->GetComponent<MultiplayerView>();
    const int id = madeView->viewID();
    EXPECT_GE(id, 0);
    EXPECT_LE(id, MultiplayerObjectManager::MaxObjectViewID);
    EXPECT_EQ(madeView->owner(), local);
    // Nobody has acknowledged yet, so no player's bit is set.
    EXPECT_EQ(madeView->scopeMask(), 0u);
    EXPECT_EQ(made->GetComponent<SpawnProbe>()->owners, std::vector<int>{LocalIndex});
    Step(1);
    // The call, byte for byte, reached both other members.
    const std::vector<std::uint8_t> expected = Create(0, LocalIndex, id, {4, 5, 6});
    ASSERT_EQ(PacketsFor(*hoster, ManagerID).size(), 1u);
    EXPECT_EQ(PacketsFor(*hoster, ManagerID)[0], expected);
    ASSERT_EQ(PacketsFor(*mallory, ManagerID).size(), 1u);

    // Mallory acknowledges in the host's name: nobody's scope opens.
    mallory->Send(Code(Msg::DataPacket), Ack(HostIndex, id), Me());
    Step(1);
    EXPECT_EQ(madeView->scopeMask(), 0u);
    // Each real acknowledgement opens the scope for its sender alone.
    hoster->Send(Code(Msg::DataPacket), Ack(HostIndex, id), Me());
    Step(1);
    // Player index 0 gives 1 << 0 = 1. Mallory's bit joins it below, making 1 | 4 = 5.
    EXPECT_EQ(madeView->scopeMask(), 1u << HostIndex);
    mallory->Send(Code(Msg::DataPacket), Ack(MalloryIndex, id), Me());
    Step(1);
    EXPECT_EQ(madeView->scopeMask(), (1u << HostIndex) | (1u << MalloryIndex));
}

// One creation packet and its expected fate. The sender and the claimed owner are separate fields,
// so a row can have one member speak in another's name.
struct CreationCase {
    const char* what;
    bool fromHost;  // else from Mallory
    std::int32_t templateIndex;
    int ownerIndex;
    std::int32_t viewID;
    bool created;
};

// Adds a parameter to the connected fixture, so every row runs against a freshly set up session
// and no created object carries over to the next.
class ReceivedCreationTest : public ObjectManagerTest, public ::testing::WithParamInterface<CreationCase> {};

// After the packet is handled, the two ids registered beforehand must still belong to their
// holders, whatever the row. A refused row must then leave no entry, no object and no reply to the
// host, while an accepted one is checked through registry, owner, message, position and
// acknowledgement.
TEST_P(ReceivedCreationTest, OnlyAnOwnerOrTheHostCreatesAndOnlyUnderAFreeIdInRange) {
    const CreationCase& c = GetParam();
    ScriptedMember& from = c.fromHost ? *hoster : *mallory;
    from.Send(Code(Msg::DataPacket), Create(c.templateIndex, c.ownerIndex, c.viewID), Me());
    Step(2);
    Engine::SceneObject* made = Instance(c.viewID);
    EXPECT_EQ(made != nullptr, c.created) << c.what;
    // Nothing ever takes a registered id from its holder.
    EXPECT_EQ(MultiplayerView::Find(ManagerID), manager->view()) << c.what;
    EXPECT_EQ(MultiplayerView::Find(TakenID), crate) << c.what;
    if (!c.created) {
        EXPECT_TRUE(manager->syncedInstances().empty()) << c.what;
        // The rocket template carries a SpawnProbe too but is not found by this search, so an
        // empty result means that no instance was left behind.
        EXPECT_TRUE(Engine::FindObjectsOfType<SpawnProbe>().empty()) << c.what;
        EXPECT_TRUE(PacketsFor(*hoster, ManagerID).empty()) << c.what;
        return;
    }
    auto* madeView = made->GetComponent<MultiplayerView>();
    EXPECT_EQ(MultiplayerView::Find(c.viewID), madeView);
    EXPECT_EQ(madeView->owner()->playerIndex, c.ownerIndex);
    EXPECT_EQ(made->GetComponent<SpawnProbe>()->owners, std::vector<int>{c.ownerIndex});
    EXPECT_EQ(made->transform()->position(), (Engine::Vector3{1, 2, 3}));
    // The acknowledgement goes to the owner alone, in the local participant's name.
    ScriptedMember& owner = c.ownerIndex == HostIndex ? *hoster : *mallory;
    ScriptedMember& bystander = c.ownerIndex == HostIndex ? *mallory : *hoster;
    ASSERT_EQ(PacketsFor(owner, ManagerID).size(), 1u);
    // Seat 1 is this peer. For the host's object 500, for example, the host must receive exactly
    // Ack(1, 500) and Mallory nothing.
    EXPECT_EQ(PacketsFor(owner, ManagerID)[0], Ack(LocalIndex, c.viewID));
    EXPECT_TRUE(PacketsFor(bystander, ManagerID).empty());
}

// The first three rows are accepted: an owner creating its own object, and the host creating one
// for another member. Each remaining row departs from an accepted one in a single respect, so a
// failure points to the rule that slipped. Template 2 is unknown because the list holds two
// entries, and owner 9 has no seat.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReceivedCreationTest,
    ::testing::Values(CreationCase{"the host creates its own", true, 0, HostIndex, 500, true},
                      CreationCase{"a member creates its own", false, 0, MalloryIndex, 600, true},
                      CreationCase{"the host replays a member's", true, 0, MalloryIndex, 601, true},
                      CreationCase{"a member creates in the host's name", false, 0, HostIndex, 500, false},
                      CreationCase{"a member creates in this peer's name", false, 0, LocalIndex, 500, false},
                      CreationCase{"the host creates in this peer's name", true, 0, LocalIndex, 500, false},
                      CreationCase{"the manager's own id", false, 0, MalloryIndex, ManagerID, false},
                      CreationCase{"the id above the allocator's range", false, 0, MalloryIndex, 65534, false},
                      CreationCase{"a negative id", false, 0, MalloryIndex, -1, false},
                      CreationCase{"an id another view holds", false, 0, MalloryIndex, 42, false},
                      CreationCase{"an unknown template", false, 2, MalloryIndex, 600, false},
                      CreationCase{"a negative template", false, -1, MalloryIndex, 600, false},
                      CreationCase{"a template without a view", false, 1, MalloryIndex, 600, false},
                      CreationCase{"an owner nobody is", true, 0, 9, 600, false}));

// The second packet comes from the host, who may create objects, so the id being in use is the
// sole ground for dropping it. The first object must keep both its registration and its owner.
TEST_F(ObjectManagerTest, ASecondCreationUnderALiveIdIsDropped) {
    mallory->Send(Code(Msg::DataPacket), Create(0, MalloryIndex, 600), Me());
    Step(1);
    Engine::SceneObject* first = Instance(600);
    ASSERT_NE(first, nullptr);
    hoster->Send(Code(Msg::DataPacket), Create(0, HostIndex, 600), Me());
    Step(1);
    EXPECT_EQ(manager->syncedInstances().size(), 1u);
    EXPECT_EQ(MultiplayerView::Find(600), first->GetComponent<MultiplayerView>());
    EXPECT_EQ(MultiplayerView::Find(600)->owner()->playerIndex, MalloryIndex);
}

// One peer cannot have this one hold objects in its name without end: past the cap its creations are refused and
// logged (once, not per refusal), an object of its that goes frees a place, and another owner's creation still lands.
TEST_F(ObjectManagerTest, CreationsInOnePeersNamePastTheCapAreRefused) {
    constexpr int Cap = MultiplayerObjectManager::MaxObjectsPerPeer;
    const int first = 1000;
    // Ids run from 1000 to 1000 + Cap + 19. The first Cap of them fit, so the last accepted id is
    // first + Cap - 1 and the first refused one is first + Cap.
    for (int i = 0; i < Cap + 20; ++i) {
        mallory->Send(Code(Msg::DataPacket), Create(0, MalloryIndex, first + i), Me());
        // Delivers the flood in batches of a hundred; the Step after the loop takes in whatever
        // remains.
        if (i % 100 == 99) Step(1);
    }
    Step(1);
    EXPECT_EQ(static_cast<int>(manager->syncedInstances().size()), Cap);
    EXPECT_NE(Instance(first + Cap - 1), nullptr);
    EXPECT_EQ(Instance(first + Cap), nullptr);
    int refusals = 0;
    for (const auto& entry : log().entries())
        if (entry.text.find("refused: the player already has") != std::string::npos) ++refusals;
    EXPECT_EQ(refusals, 1) << "the first refusal is logged, not each of the twenty";
    EXPECT_TRUE(log().Contains("Creation of view " + std::to_string(first + Cap) + " for player " +
                               std::to_string(MalloryIndex)));

    // The destruction has to be sent before the next creation, since Mallory is at the cap until
    // it is handled.
    mallory->Send(Code(Msg::DataPacket), Destroy(first), Me());
    // This id lies beyond the last one sent in the loop, first + Cap + 19, so it is new to the
    // manager and the freed place alone decides.
    mallory->Send(Code(Msg::DataPacket), Create(0, MalloryIndex, first + Cap + 100), Me());
    hoster->Send(Code(Msg::DataPacket), Create(0, HostIndex, 500), Me());
    Step(1);
    EXPECT_NE(Instance(first + Cap + 100), nullptr) << "a place freed by a destruction is taken again";
    EXPECT_NE(Instance(500), nullptr) << "the cap is per owner";
}

// Mallory's attempt on the host's object must leave it in the list and not even marked as
// destroyed. The host may then remove both its own object and hers.
TEST_F(ObjectManagerTest, OnlyTheOwnerOrTheHostDestroys) {
    hoster->Send(Code(Msg::DataPacket), Create(0, HostIndex, 500), Me());
    mallory->Send(Code(Msg::DataPacket), Create(0, MalloryIndex, 600), Me());
    Step(1);
    ASSERT_EQ(manager->syncedInstances().size(), 2u);
    Engine::SceneObject* hostsObject = Instance(500);

    mallory->Send(Code(Msg::DataPacket), Destroy(500), Me());
    Step(2);
    EXPECT_EQ(Instance(500), hostsObject);
    EXPECT_FALSE(hostsObject->isDestroyed());

    hoster->Send(Code(Msg::DataPacket), Destroy(600), Me());  // the host may remove a member's object
    hoster->Send(Code(Msg::DataPacket), Destroy(500), Me());
    Step(2);
    EXPECT_TRUE(manager->syncedInstances().empty());
    EXPECT_EQ(MultiplayerView::Find(500), nullptr);

    // Empties the log so that the message checked below can only come from the request for id 777,
    // which was never created.
    log().Clear();
    hoster->Send(Code(Msg::DataPacket), Destroy(777), Me());
    Step(1);
    EXPECT_TRUE(log().Contains("Game object 777 is not network synced"));
}

TEST_F(ObjectManagerTest, DestroyingLocallyTellsTheOthersAndAnUnsyncedObjectIsStillDestroyed) {
    Engine::SceneObject* made = Multiplayer::NetworkInstantiate(rocket, {}, Engine::QuaternionIdentity);
    ASSERT_NE(made, nullptr);
    // The id is read now because the object is gone by the time the expected destroy packet is
    // built.
    const int id = made->GetComponent<MultiplayerView>()->viewID();
    Step(1);
    Multiplayer::NetworkDestroy(made);
    Step(1);
    EXPECT_TRUE(manager->syncedInstances().empty());
    EXPECT_TRUE(Engine::FindObjectsOfType<SpawnProbe>().empty());
    const auto calls = PacketsFor(*hoster, ManagerID);
    // The list holds the whole history: entry 0 is the creation call and entry 1 the destruction.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], Destroy(id));

    // Not made through the manager, so there is no entry to remove. The request is logged and the
    // object still goes, which the reference shows by turning null.
    Engine::SceneObject* loose = Engine::SceneObject::Create("Loose");
    Engine::Ref<Engine::SceneObject> looseRef = loose;
    Multiplayer::NetworkDestroy(loose);
    Step(1);
    EXPECT_TRUE(log().Contains("Game object Loose is not network synced"));
    EXPECT_EQ(looseRef.get(), nullptr);
}

// One object each for the leaver, the host and this peer, so the departure has to single out the
// right one. The host announces it with PlayerLeft, and the local peer cleans up from that
// announcement alone.
TEST_F(ObjectManagerTest, ALeaversObjectsGoOnEveryPeerWithoutADestroyCall) {
    mallory->Send(Code(Msg::DataPacket), Create(0, MalloryIndex, 600), Me());
    hoster->Send(Code(Msg::DataPacket), Create(0, HostIndex, 500), Me());
    Engine::SceneObject* mine = Multiplayer::NetworkInstantiate(rocket, {}, Engine::QuaternionIdentity);
    ASSERT_NE(mine, nullptr);
    auto* mineView = mine->GetComponent<MultiplayerView>();
    Step(1);
    mallory->Send(Code(Msg::DataPacket), Ack(MalloryIndex, mineView->viewID()), Me());
    Step(1);
    // Mallory alone has acknowledged, so the mask is exactly 1 << 2 = 4. Without this bit the
    // later check for 0 would prove nothing.
    ASSERT_EQ(mineView->scopeMask(), 1u << MalloryIndex);
    // Taken before the departure: an unchanged count afterwards shows that this peer sent the host
    // no destroy call for the leaver's object.
    const std::size_t callsBefore = PacketsFor(*hoster, ManagerID).size();

    hoster->Send(Code(Msg::PlayerLeft), std::int32_t{MalloryIndex}, Me());
    Step(2);
    EXPECT_EQ(Instance(600), nullptr);
    EXPECT_EQ(MultiplayerView::Find(600), nullptr);
    EXPECT_NE(Instance(500), nullptr);
    EXPECT_EQ(Instance(mineView->viewID()), mine);
    // The leaver is out of the scope of what stays.
    EXPECT_EQ(mineView->scopeMask(), 0u);
    EXPECT_EQ(PacketsFor(*hoster, ManagerID).size(), callsBefore);
}

// Three separate grounds for failure: a null template, one outside the list, and one without a
// view. Each returns null and logs its own message, and no instance or outgoing call may remain.
TEST_F(ObjectManagerTest, AFailedCreationLeavesNothingBehind) {
    EXPECT_EQ(Multiplayer::NetworkInstantiate(nullptr, {}, Engine::QuaternionIdentity), nullptr);
    EXPECT_TRUE(log().Contains("Error: template is null"));
    Engine::SceneObject* stranger = Engine::SceneObject::Create("Stranger");
    // The stranger is given a view so that its absence from the list is the only thing wrong with
    // it. The bare template below is the reverse: listed, but without a view.
    stranger->AddComponent<MultiplayerView>();
    EXPECT_EQ(Multiplayer::NetworkInstantiate(stranger, {}, Engine::QuaternionIdentity), nullptr);
    EXPECT_TRUE(log().Contains("Template Stranger is not in the sync list!"));
    EXPECT_EQ(Multiplayer::NetworkInstantiate(bare, {}, Engine::QuaternionIdentity), nullptr);
    EXPECT_TRUE(log().Contains("Template Bare does not have a multiplayer view, cannot instantiate!"));
    Step(1);
    EXPECT_TRUE(manager->syncedInstances().empty());
    EXPECT_TRUE(Engine::FindObjectsOfType<SpawnProbe>().empty());
    EXPECT_TRUE(PacketsFor(*hoster, ManagerID).empty());
}

TEST_F(ObjectManagerTest, TheDebugCounterReportsAGap) {
    // Counts 0 and 1 follow on from each other, so the next one expected is 2 and the 3 is
    // reported as a gap. The final check makes sure that the count of 1 raised no complaint.
    for (std::int32_t count : {0, 1, 3}) {
        MultiplayerBuffer b = Call(3);
        b.Serialize(count);
        hoster->Send(Code(Msg::DataPacket), b.data(), Me());
    }
    Step(1);
    EXPECT_TRUE(log().Contains("Debug network count received was: 3, expected 2"));
    EXPECT_FALSE(log().Contains("expected 1"));
}

// The host's connection is dropped without a PlayerLeft from the script. Object 500 must go with
// its owner, while 600 stays because Mallory is still in the room.
TEST_F(ObjectManagerTest, WhenTheHostGoesItsObjectsGoAndTheOthersStay) {
    hoster->Send(Code(Msg::DataPacket), Create(0, HostIndex, 500), Me());
    mallory->Send(Code(Msg::DataPacket), Create(0, MalloryIndex, 600), Me());
    Step(1);
    ASSERT_EQ(manager->syncedInstances().size(), 2u);
    hoster->client().Disconnect();
    Step(5);
    EXPECT_EQ(Instance(500), nullptr);
    EXPECT_EQ(MultiplayerView::Find(500), nullptr);
    EXPECT_NE(Instance(600), nullptr);
}

// Holds one received and one locally made object at the moment of leaving, so the clean-up is
// checked for both kinds.
TEST_F(ObjectManagerTest, LeavingTheSessionRemovesEveryObject) {
    hoster->Send(Code(Msg::DataPacket), Create(0, HostIndex, 500), Me());
    Step(1);
    ASSERT_NE(Multiplayer::NetworkInstantiate(rocket, {}, Engine::QuaternionIdentity), nullptr);
    Multiplayer::Disconnect();
    Step(5);
    EXPECT_TRUE(manager->syncedInstances().empty());
    EXPECT_TRUE(Engine::FindObjectsOfType<SpawnProbe>().empty());
}

// Notes, when the hand-over is announced, whether the object manager still holds the watched id.
class MigrationProbe : public Engine::Behaviour {
public:
    // The probe's fields are static so that a test can set and read them without holding the
    // component. They also outlive a test, so values must be set before use.
    static inline std::int32_t watchedID = -1;
    static inline int announcements = 0;
    static inline bool watchedStillHeld = false;
    static inline bool watchedObjectGoing = false;
    static inline Engine::Ref<Engine::SceneObject> watched;
    // Takes its reading inside the announcement, because a check after the step could not tell
    // whether the objects went before or after it.
    void OnMultiplayerHostMigrated(std::shared_ptr<MultiplayerPlayer>) {
        ++announcements;
        watchedStillHeld = false;
        // An entry whose object is already gone does not count as held.
        for (const auto& entry : MultiplayerObjectManager::instance()->syncedInstances())
            if (entry.viewID == watchedID && entry.instance.get()) watchedStillHeld = true;
        const Engine::SceneObject* object = watched.get();
        // An object may be marked as destroyed while the reference still resolves, so either state
        // counts as going.
        watchedObjectGoing = !object || object->isDestroyed();
    }
    static const Engine::TypeInfo& Type() {
        static const auto info =
            Engine::TypeInfo::Define<MigrationProbe, Engine::Behaviour>("MigrationProbe")
                .Message("OnMultiplayerHostMigrated", &MigrationProbe::OnMultiplayerHostMigrated);
        return info;
    }
};

TEST_F(ObjectManagerTest, TheOldHostsObjectsAreGoneBeforeTheHandOverIsAnnounced) {
    Engine::RegisterType<MigrationProbe>();
    Engine::SceneObject::Create("Listener")->AddComponent<MigrationProbe>();
    hoster->Send(Code(Msg::DataPacket), Create(0, HostIndex, 500), Me());
    Step(1);
    MigrationProbe::watchedID = 500;
    // Set after the creation has been handled, since there is no instance to watch before that.
    // The assertion below rules out an empty reference, which would make the object look gone from
    // the start.
    MigrationProbe::watched = Instance(500);
    MigrationProbe::announcements = 0;
    ASSERT_NE(MigrationProbe::watched, nullptr);
    hoster->client().Disconnect();
    Step(5);
    // Without at least one announcement the flags would still hold old or default values, and the
    // check on watchedStillHeld would pass for no reason.
    ASSERT_GE(MigrationProbe::announcements, 1);
    EXPECT_FALSE(MigrationProbe::watchedStillHeld);
    EXPECT_TRUE(MigrationProbe::watchedObjectGoing);
    // The reference is static, so it is cleared here instead of being carried into later tests.
    MigrationProbe::watched = nullptr;
}

// A made object's state travels to a peer only once that peer has made its copy and said so.
TEST_F(ObjectManagerTest, SyncPacketsReachAPeerOnlyAfterItsAcknowledgement) {
    Engine::SceneObject* synced = Engine::SceneObject::CreateTemplate("Synced");
    auto* syncedView = synced->AddComponent<MultiplayerView>();
    // A view sends state for the component it observes, so the template needs both a sync mode and
    // an observed body. The plain rocket has neither set.
    syncedView->stateSynchronization = ViewSyncMode::Unreliable;
    syncedView->observed = synced->AddComponent<SyncedRigidbody>();
    // SetUp moved the list into the resources, so it is reached through its instance. The new
    // template is appended, which leaves indices 0 and 1 as they were.
    MultiplayerTemplateList::instance()->templates.emplace_back(synced);
    // Admitted into the match, so this peer's views send their state.
    hoster->Send(Code(Msg::PlayerJoined), std::int32_t{LocalIndex}, Me());
    Step(1);
    ASSERT_TRUE(local->isConnected());

    Engine::SceneObject* made = Multiplayer::NetworkInstantiate(synced, {4, 5, 6}, Engine::QuaternionIdentity);
    ASSERT_NE(made, nullptr);
    const int id = made->GetComponent<MultiplayerView>()->viewID();
    // The same wait as in the later phases, which brings at least five packets once a peer has
    // acknowledged. Silence here therefore means that traffic is held back, not that too little
    // time has passed.
    Step(30);
    EXPECT_TRUE(PacketsFor(*hoster, id).empty());
    EXPECT_TRUE(PacketsFor(*mallory, id).empty());

    hoster->Send(Code(Msg::DataPacket), Ack(HostIndex, id), Me());
    Step(30);
    const std::size_t toHost = PacketsFor(*hoster, id).size();
    EXPECT_GE(toHost, 5u) << "twenty a second once acknowledged";
    EXPECT_TRUE(PacketsFor(*mallory, id).empty()) << "the host's acknowledgement opens nobody else's";

    mallory->Send(Code(Msg::DataPacket), Ack(MalloryIndex, id), Me());
    Step(30);
    EXPECT_GE(PacketsFor(*mallory, id).size(), 5u);
    // Opening the scope for Mallory must not stop the stream to the host, so the host's count has
    // to keep growing.
    EXPECT_GT(PacketsFor(*hoster, id).size(), toHost);
}

// Turns the arrangement round: the local peer hosts in seat 0 and scripted members join it. This
// covers what a host sends to those who arrive after objects have been made.
class HostSideTest : public ObjectManagerTest {
protected:
    void SetUp() override {
        // Must come before the base SetUp, which would otherwise connect this peer as a client.
        asClient = false;
        ObjectManagerTest::SetUp();
        Host();
        Step(1);
    }
    // A member joins; admitted, it asks to join with the index it was given.
    ScriptedMember& Arrive(const std::string& name, bool admit) {
        ScriptedMember& m = Joined(name, "ROOM");
        Step(1);
        if (admit) Admit(m);
        return m;
    }
    void Admit(ScriptedMember& m) {
        // The host's allocation event carries the seat as its first integer, and the join request
        // has to name that same seat. at() throws if no allocation has arrived, so admission needs
        // the Step that Arrive makes first.
        const auto allocation = m.EventsOf(Code(Msg::PlayerAllocated));
        const int index = std::get<std::vector<std::int32_t>>(allocation.at(0).content).at(0);
        m.Send(Code(Msg::RequestJoin), std::int32_t{index}, EventReceivers::MasterClient());
        Step(1);
    }
    // Lists the view ids of the creation calls a member received, in order of arrival and over its
    // whole history. As a side effect it notes the position sent with each id, a later call
    // replacing an earlier one.
    std::vector<std::int32_t> CreatedIDs(const ScriptedMember& m) {
        std::vector<std::int32_t> ids;
        for (const auto& bytes : PacketsFor(m, ManagerID)) {
            MultiplayerBuffer b(bytes);
            std::int32_t id = 0, templateIndex = 0, owner = 0, viewID = 0;
            bool isCall = false;
            std::int16_t method = 0;
            Engine::Vector3 position;
            Engine::Quaternion rotation;
            // Fields come out in the order they were written, so even the unused template index,
            // rotation and owner must be read to reach the view id at the end.
            b.Serialize(id);
            b.Serialize(isCall);
            b.Serialize(method);
            // Other calls share the manager's view id but carry different arguments, so they are
            // passed over before those are read.
            if (method != 0) continue;
            b.Serialize(templateIndex);
            b.Serialize(position);
            b.Serialize(rotation);
            b.Serialize(owner);
            b.Serialize(viewID);
            ids.push_back(viewID);
            lastPositions[viewID] = position;
        }
        return ids;
    }
    std::map<std::int32_t, Engine::Vector3> lastPositions;
};

// Ann is admitted before any object exists and Bob after several do. Bob's list must hold what is
// alive when he is admitted, whoever made it, with current positions.
TEST_F(HostSideTest, ALateJoinerGetsTheLiveObjectsOfOthersWhereTheyAreNow) {
    ScriptedMember& ann = Arrive("Ann", true);
    const PlayerPtr annPlayer = Multiplayer::GetPlayerFromIndex(1);
    ASSERT_NE(annPlayer, nullptr);
    ann.Send(Code(Msg::DataPacket), Create(0, 1, 700), Me());
    Step(1);
    ASSERT_NE(Instance(700), nullptr);
    Engine::SceneObject* kept = Multiplayer::NetworkInstantiate(rocket, {}, Engine::QuaternionIdentity);
    Engine::SceneObject* lost = Multiplayer::NetworkInstantiate(rocket, {}, Engine::QuaternionIdentity);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(lost, nullptr);
    const int keptID = kept->GetComponent<MultiplayerView>()->viewID();

    // Bob is in the room but not admitted, so the object made next is created while he waits.
    ScriptedMember& bob = Arrive("Bob", false);
    Engine::SceneObject* meanwhile = Multiplayer::NetworkInstantiate(rocket, {}, Engine::QuaternionIdentity);
    ASSERT_NE(meanwhile, nullptr);
    const int meanwhileID = meanwhile->GetComponent<MultiplayerView>()->viewID();
    Step(1);
    EXPECT_TRUE(CreatedIDs(bob).empty());  // waiting to join: no creation call

    kept->transform()->position({7, 8, 9});
    // Bypasses NetworkDestroy, so the manager is not told and must skip the dead object when it
    // builds Bob's list.
    Engine::Object::Destroy(lost);  // gone without the list knowing
    Step(1);
    Admit(bob);
    // The ids arrive in the order the objects were made: Ann's 700, then kept, then meanwhile. The
    // lost one is missing from between them.
    EXPECT_EQ(CreatedIDs(bob), (std::vector<std::int32_t>{700, keptID, meanwhileID}));
    // The object was made at the origin and moved before Bob was admitted, so this value shows
    // that the call carries the present position.
    EXPECT_EQ(lastPositions[keptID], (Engine::Vector3{7, 8, 9}));

    // Nobody is sent its own objects.
    const std::size_t annBefore = CreatedIDs(ann).size();
    manager->SendSyncListToPlayer(annPlayer);
    Step(1);
    const auto annIDs = CreatedIDs(ann);
    // Compares just the newly sent part. Object 700 is left out because Ann owns it and already
    // has it.
    EXPECT_EQ(std::vector<std::int32_t>(annIDs.begin() + static_cast<long>(annBefore), annIDs.end()),
              (std::vector<std::int32_t>{keptID, meanwhileID}));
}

}  // namespace
}  // namespace Testing
