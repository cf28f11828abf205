// The player's sync record between an owner and its network copy: the record bit for bit, its round trip, records
// that do not read whole, the snap distance, the weapon index, the ghost's layer, life and chase.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterController.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "player/PlayerInventory.h"
#include "player/PlayerSync.h"
#include "player/PlayerTypes.h"
#include "player/ResurrectionInfo.h"
#include "player/Weapon.h"
#include "tests/multiplayer/MultiplayerFixture.h"
#include "tests/player/PlayerFixture.h"

namespace {

using Engine::Vector3;
using Testing::Packet;

// Hands sync records from an owner's player to a copy and checks what the copy makes of them.
// OnSerializeMultiplayerView serves both directions and takes the direction from the buffer's
// mode. Make builds a player and sends it its network and set-up messages; a test then takes bytes
// from an owner with Write, or builds them independently with Record, and feeds them to a copy
// with Read. The bytes pass directly between the objects rather than over the connection. Received
// values land on the copy and its ghost, and the motion tests then step the engine to see both
// move.
struct SyncedPlayer {
    Player* player = nullptr;
    PlayerSync* sync = nullptr;
    PlayerControls* controls = nullptr;
    PlayerMovement* movement = nullptr;
};

// Joins the player fixture with a connected pair of peers, whose `local` and `other` tell Make
// which side a player belongs to. Tests may make several players, so they work through the
// returned SyncedPlayer instead of the inherited player fields.
class PlayerSyncTest : public Testing::PlayerTest, protected Testing::ConnectedPeers {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        RegisterPlayerTypes();
        Connect();
        MakeFloor();
    }
    // Undoes SetUp in reverse: the peers disconnect while the engine environment of the base
    // fixture still stands.
    void TearDown() override {
        Disconnect();
        PlayerTest::TearDown();
    }

    // A player with an inventory of three weapons; a copy belongs to the other peer and is set up as one.
    SyncedPlayer Make(const std::string& name, Vector3 position, bool copy) {
        Player* player = MakePlayer(position, true);
        player->sceneObject()->name(name);
        // Ownership is settled before the messages below go out, since the set-up they trigger
        // differs between an owner and a copy: a copy ends up with a ghost, an owner without one.
        player->playerInfo->isLocal = !copy;
        auto* inventory = player->sceneObject()->AddComponent<PlayerInventory>();
        // The order of this list is the weapon index that travels in the record: Pistol 0, Shotgun
        // 1, Launcher 2. Indices outside 0 to 2 name no weapon here.
        for (const char* weaponName : {"Pistol", "Shotgun", "Launcher"}) {
            Engine::SceneObject* weaponObject = Engine::SceneObject::Create(weaponName);
            weaponObject->transform()->SetParent(player->transform(), false);
            inventory->selectableWeapons.emplace_back(weaponObject->AddComponent<Weapon>());
        }
        player->inventory = inventory;
        // The component has to be on the object before the two messages are sent, or it would miss
        // them. The instantiate message names the owning peer first; the initialised message
        // follows once player, inventory and ownership are in place.
        auto* sync = player->sceneObject()->AddComponent<PlayerSync>();
        player->sceneObject()->SendMessage("OnMultiplayerInstantiate", copy ? other : local);
        player->sceneObject()->SendMessage("OnPlayerInitialised");
        // `controls` and `movement` are fixture members, not locals, so they are captured here
        // with the player they belong to, before another Make call.
        return {player, sync, controls, movement};
    }

    // A fresh buffer is in writing mode, so the same call that Read uses fills it here. The bytes
    // are returned by value and outlive the buffer.
    static std::vector<std::uint8_t> Write(PlayerSync& sync) {
        MultiplayerBuffer buffer;
        sync.OnSerializeMultiplayerView(buffer);
        return buffer.data();
    }
    static MultiplayerBuffer Reader(const std::vector<std::uint8_t>& bytes) {
        MultiplayerBuffer buffer(bytes);
        buffer.mode(MultiplayerBuffer::SerializeMode::Reading);
        return buffer;
    }
    // False means the record was refused. That covers a buffer that runs out of bits as well as a
    // complete one holding a value that is not finite, as the refusal test shows.
    static bool Read(PlayerSync& sync, const std::vector<std::uint8_t>& bytes) {
        MultiplayerBuffer buffer = Reader(bytes);
        sync.OnSerializeMultiplayerView(buffer);
        return !buffer.readFailed();
    }

    // Returns the packet it was given, so calls can be nested or followed by Bit and Int32.
    static Packet& Vector(Packet& packet, const Vector3& v) { return packet.Float(v.x).Float(v.y).Float(v.z); }

    // A record as the wire carries it, built bit by bit.
    static std::vector<std::uint8_t> Record(float health, Vector3 input, bool trigger, Vector3 position,
                                            Vector3 velocity, Vector3 rotation, std::int32_t weapon) {
        // Built without PlayerSync, so a change to the order or width of its fields shows up as a
        // mismatch instead of passing unnoticed on both the writing and the reading side.
        Packet packet;
        packet.Float(health);
        Vector(packet, input).Bit(trigger);
        // Nested calls run from the inside out: position is written first, then velocity, then
        // rotation, and the weapon index last.
        Vector(Vector(Vector(packet, position), velocity), rotation).Int32(weapon);
        return packet.bytes();
    }
};

// The sum is 32 for health, 96 for the input, 1 for the trigger, 3 x 96 for position, velocity and
// rotation, and 32 for the weapon: 449 bits, which round up to 57 bytes.
TEST_F(PlayerSyncTest, TheRecordIs449BitsInItsOrder) {
    SyncedPlayer owner = Make("Owner", {1, 0, 2}, false);
    owner.player->actorHealth->health = 75;
    owner.controls->movement = {0.5f, -1};
    owner.controls->isTriggerPulled = true;
    owner.movement->velocity = {4, -5, 6};
    owner.player->transform()->rotation(Engine::Euler(0, 90, 0));
    owner.movement->lookVector()->localEulerAngles({350, 0, 0});  // looking up 10 degrees
    owner.player->currentWeapon = owner.player->inventory->GetWeaponFromIndex(2);

    const std::vector<std::uint8_t> bytes = Write(*owner.sync);
    // Pitch and yaw are read back from the engine because the comparison below is exact to the
    // bit, and an angle that has gone through a rotation may differ slightly from the 350 or 90
    // that was set.
    const float pitch = owner.movement->lookVector()->localEulerAngles().x;
    const float yaw = owner.player->transform()->eulerAngles().y;
    EXPECT_NEAR(pitch, 350, 1e-3f) << "angles travel as the engine reads them, 0 to 360";
    // The two-axis movement travels as three floats with z at 0. Rotation combines two sources: x
    // is the look pivot's pitch, y the body's yaw, and z is 0.
    EXPECT_EQ(bytes, Record(75, {0.5f, -1, 0}, true, {1, 0, 2}, {4, -5, 6}, {pitch, yaw, 0}, 2));
    EXPECT_EQ(bytes.size(), (PlayerSync::RecordBits + 7) / 8u);

    // The tail of the last byte holds nothing: 449 bits, not one more.
    MultiplayerBuffer reader = Reader(bytes);
    // The owner's own component reads here, because the mode decides the direction. 57 bytes are
    // 456 bits, so 7 must be left after the 449 are consumed.
    owner.sync->OnSerializeMultiplayerView(reader);
    EXPECT_FALSE(reader.readFailed());
    EXPECT_EQ(reader.bitsRemaining(), 8 * static_cast<std::int64_t>(bytes.size()) - PlayerSync::RecordBits);
}

TEST_F(PlayerSyncTest, AnOwnerWithoutAHeldWeaponSendsIndexZero) {
    SyncedPlayer owner = Make("Owner", {0, 0, 0}, false);
    owner.player->currentWeapon = nullptr;
    MultiplayerBuffer reader = Reader(Write(*owner.sync));
    // Health and the input, the trigger bit, then position, velocity and rotation.
    float value = 0;
    bool trigger = false;
    // The fields have to be consumed in wire order to reach the weapon index: four floats, one
    // bit, nine floats. The index starts at -1 so that the expected 0 can't be a leftover.
    for (int i = 0; i < 4; ++i) reader.Serialize(value);
    reader.Serialize(trigger);
    for (int i = 0; i < 9; ++i) reader.Serialize(value);
    std::int32_t weapon = -1;
    reader.Serialize(weapon);
    EXPECT_FALSE(reader.readFailed());
    EXPECT_EQ(weapon, 0);
}

TEST_F(PlayerSyncTest, ACopyTakesTheOwnersRecord) {
    SyncedPlayer owner = Make("Owner", {3, 0, 1}, false);
    // The copy stands 0.2 from the owner, within the snap distance, so the received position is
    // checked through lastSyncedPosition and the ghost rather than the copy's own transform.
    SyncedPlayer copy = Make("Copy", {3.2f, 0, 1}, true);
    owner.player->actorHealth->health = -12.5f;  // any float, shown as it is
    owner.controls->movement = {1, 0.25f};
    owner.controls->isTriggerPulled = true;
    owner.movement->velocity = {2, 0, 0};
    owner.player->transform()->rotation(Engine::Euler(0, 45, 0));
    owner.movement->lookVector()->localEulerAngles({20, 0, 0});
    owner.player->currentWeapon = owner.player->inventory->GetWeaponFromIndex(1);

    ASSERT_TRUE(Read(*copy.sync, Write(*owner.sync)));
    EXPECT_FLOAT_EQ(copy.player->actorHealth->health, -12.5f);
    EXPECT_FALSE(copy.player->actorHealth->isDead) << "reading health runs no death";
    EXPECT_EQ(copy.controls->movement, (Engine::Vector2{1, 0.25f}));
    EXPECT_TRUE(copy.controls->isTriggerPulled);
    EXPECT_EQ(copy.sync->lastSyncedPosition(), (Vector3{3, 0, 1}));
    EXPECT_EQ(copy.sync->predictedVelocity(), (Vector3{2, 0, 0}));
    EXPECT_NEAR(copy.sync->lastSyncedRotation().x, 20, 1e-3f);
    EXPECT_NEAR(copy.sync->lastSyncedRotation().y, 45, 1e-3f);
    // The index is resolved in the copy's own inventory. Both players have a weapon 1, but they
    // are different objects.
    EXPECT_EQ(copy.player->currentWeapon.get(), copy.player->inventory->GetWeaponFromIndex(1));
    ASSERT_NE(copy.sync->ghost(), nullptr);
    EXPECT_EQ(copy.sync->ghost()->transform()->position(), (Vector3{3, 0, 1}));
    EXPECT_NEAR(copy.sync->ghost()->transform()->eulerAngles().y, 45, 1e-3f);
    EXPECT_NEAR(copy.sync->ghost()->transform()->eulerAngles().x, 0, 1e-3f) << "the ghost takes no pitch";
}

TEST_F(PlayerSyncTest, ARecordThatDoesNotReadWholeChangesNothing) {
    SyncedPlayer copy = Make("Copy", {0, 0, 0}, true);
    copy.player->actorHealth->health = 100;
    const float nan = std::nanf("");
    // Every field that is checked below differs from the copy's present state, and the position
    // lies far beyond the snap distance, so a record applied even in part would show.
    const std::vector<std::uint8_t> whole = Record(5, {1, 1, 0}, true, {9, 0, 9}, {1, 0, 0}, {0, 0, 0}, 2);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The whole record has 57 bytes. Without the last 5 there are 416 bits, one fewer than the 417
    // that precede the weapon index; the first 4 bytes hold just the health. The other three are
    // full length and fail on a single value.
    const std::vector<Case> cases = {
        {"cut before the weapon index", std::vector<std::uint8_t>(whole.begin(), whole.end() - 5)},
        {"only the health", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 4)},
        {"a position that is not a number", Record(5, {1, 1, 0}, true, {nan, 0, 9}, {1, 0, 0}, {0, 0, 0}, 2)},
        {"an endless velocity", Record(5, {1, 1, 0}, true, {9, 0, 9}, {INFINITY, 0, 0}, {0, 0, 0}, 2)},
        {"a health that is not a number", Record(nan, {1, 1, 0}, true, {9, 0, 9}, {1, 0, 0}, {0, 0, 0}, 2)},
    };
    // One copy goes through all the cases, so a field changed by one bad record would also show in
    // those that follow.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Read(*copy.sync, c.bytes));
        EXPECT_FLOAT_EQ(copy.player->actorHealth->health, 100);
        EXPECT_EQ(copy.controls->movement, (Engine::Vector2{0, 0}));
        EXPECT_FALSE(copy.controls->isTriggerPulled);
        EXPECT_EQ(copy.player->transform()->position(), (Vector3{0, 0, 0}));
        EXPECT_EQ(copy.sync->predictedVelocity(), (Vector3{0, 0, 0}));
    }
}

TEST_F(PlayerSyncTest, ACopyIsPlacedOnlyWhenFartherThanTheDelta) {
    struct Case {
        float distance;
        bool snaps;
    };
    // The limit itself doesn't snap: 0.5 leaves the copy where it is and 0.6 places it on the
    // received position.
    for (const Case c : {Case{0.5f, false}, Case{0.6f, true}, Case{3, true}, Case{0, false}}) {
        SCOPED_TRACE(c.distance);
        SyncedPlayer copy = Make("Copy", {0, 0, 0}, true);
        // Cleared after Make and before Read, so the message looked for below can come only from
        // this case's record.
        log().Clear();
        const Vector3 received{c.distance, 0, 0};
        ASSERT_TRUE(Read(*copy.sync, Record(100, {0, 0, 0}, false, received, {0, 0, 0}, {0, 0, 0}, 0)));
        const Vector3 expected = c.snaps ? received : Vector3{0, 0, 0};
        EXPECT_EQ(copy.player->transform()->position(), expected);
        EXPECT_EQ(log().Contains("Jump!", Engine::LogLevel::Debug), c.snaps);
        // Removed at once, because the next case makes its copy at the same spot.
        Engine::Object::DestroyImmediate(copy.player->sceneObject());
    }
}

TEST_F(PlayerSyncTest, TheReceivedWeaponIndexEquipsOnlyWhenItDiffers) {
    SyncedPlayer copy = Make("Copy", {0, 0, 0}, true);
    PlayerInventory& inventory = *copy.player->inventory;
    struct Case {
        int held;
        std::int32_t received;
        int expected;  // -1: nothing held
    };
    // Besides equal and differing indices, 3 lies just past the last weapon and -4 is negative;
    // both empty the hand instead of keeping the held weapon.
    const std::vector<Case> cases = {{1, 1, 1}, {0, 2, 2}, {2, 0, 0}, {1, 3, -1}, {1, -4, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.received);
        // A copy of the held weapon under its name: the same index leaves that very object in the hand.
        copy.player->currentWeapon = inventory.GetWeaponFromIndex(c.held);
        const Weapon* before = copy.player->currentWeapon.get();
        ASSERT_TRUE(Read(*copy.sync, Record(100, {0, 0, 0}, false, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, c.received)));
        const Weapon* expected = c.expected < 0 ? nullptr : inventory.GetWeaponFromIndex(c.expected);
        EXPECT_EQ(copy.player->currentWeapon.get(), expected);
        if (c.held == c.received) {
            EXPECT_EQ(copy.player->currentWeapon.get(), before);
        }
    }
}

TEST_F(PlayerSyncTest, OnlyANetworkCopyHasAGhostOnThePredictionLayer) {
    SyncedPlayer owner = Make("Owner", {0, 0, 0}, false);
    SyncedPlayer copy = Make("Copy", {2, 0, 0}, true);
    EXPECT_EQ(owner.sync->ghost(), nullptr);
    Engine::CharacterController* ghost = copy.sync->ghost();
    ASSERT_NE(ghost, nullptr);
    // Repeats the message Make has already sent; a second ghost would replace the pointer compared
    // below.
    copy.player->sceneObject()->SendMessage("OnPlayerInitialised");
    EXPECT_EQ(copy.sync->ghost(), ghost) << "one ghost, however often the player is set up";

    const auto* own = copy.player->sceneObject()->GetComponent<Engine::CharacterController>();
    EXPECT_EQ(ghost->sceneObject()->name(), "Predicted position for Copy");
    EXPECT_EQ(ghost->sceneObject()->layer(), Engine::Layers::NameToLayer("NetworkPrediction"));
    // The ghost is a sibling of the copy, not a child: as a child it would be carried along by the
    // very body that is meant to chase it.
    EXPECT_EQ(ghost->transform()->parent(), copy.player->transform()->parent());
    EXPECT_EQ(ghost->transform()->position(), (Vector3{2, 0, 0}));
    // With the same capsule, slope limit and step offset, the ghost meets the ground and its
    // obstacles as the copy would.
    EXPECT_EQ(ghost->center(), own->center());
    EXPECT_EQ(ghost->radius(), own->radius());
    EXPECT_EQ(ghost->height(), own->height());
    EXPECT_EQ(ghost->slopeLimit(), own->slopeLimit());
    EXPECT_EQ(ghost->stepOffset(), own->stepOffset());
}

TEST_F(PlayerSyncTest, TheGhostPassesThroughItsCopy) {
    SyncedPlayer copy = Make("Copy", {0, 0, 0}, true);
    Engine::CharacterController* ghost = copy.sync->ghost();
    ghost->transform()->position({-2, 0, 0});
    Step(1);
    // Straight through the copy's capsule and out the other side.
    ghost->Move({4, 0, 0});
    EXPECT_NEAR(ghost->transform()->position().x, 2, 1e-3f);
    // The end position shows that the ghost got through; the flags show that it touched nothing at
    // its sides on the way.
    EXPECT_EQ(ghost->collisionFlags() & Engine::CollisionFlags::Sides, Engine::CollisionFlags::None);
    EXPECT_NEAR(copy.player->transform()->position().x, 0, 1e-3f);

    // A body on the player's layer is stopped by the copy: the layers, not the shapes, let the ghost through.
    Engine::SceneObject* walker = Engine::SceneObject::Create("Walker");
    walker->layer(copy.player->sceneObject()->layer());
    walker->transform()->position({-2, 0, 0});
    auto* body = walker->AddComponent<Engine::CharacterController>();
    // A centre at 0.9 with a height of 1.8 puts the capsule's foot at the object's origin, level
    // with the floor.
    body->center({0, 0.9f, 0});
    body->radius(0.4f);
    body->height(1.8f);
    Step(1);
    body->Move({4, 0, 0});
    EXPECT_LT(walker->transform()->position().x, -0.5f);
}

TEST_F(PlayerSyncTest, TheGhostIsDestroyedWithThePlayer) {
    SyncedPlayer copy = Make("Copy", {0, 0, 0}, true);
    // As a sibling, the ghost doesn't go with the player's hierarchy and needs destroying
    // separately. The Ref compares equal to null once its object is gone, and the Step after
    // Destroy lets the deferred destruction happen.
    const Engine::Ref<Engine::SceneObject> ghost(copy.sync->ghost()->sceneObject());
    Step(1);
    Engine::Object::Destroy(copy.player->sceneObject());
    Step(1);
    EXPECT_EQ(ghost, nullptr);
}

// With the component's own tuning the chase of a small gap is slower than the controller's least move, so the copy
// holds its place inside the snap distance; a template tuned to chase harder closes the gap.
TEST_F(PlayerSyncTest, ACopyOfAStillOwnerSettlesOnItsGhost) {
    struct Case {
        float interpolationFactor;
        float gapAfter;  // horizontal, at most
        float gapAtLeast;
    };
    // A larger factor means a slower chase: at 5 the gap of 0.4 stays between 0.39 and 0.41, at
    // 0.5 it shrinks to 0.05 or less.
    for (const Case c : {Case{5, 0.41f, 0.39f}, Case{0.5f, 0.05f, 0}}) {
        SCOPED_TRACE(c.interpolationFactor);
        SyncedPlayer copy = Make("Copy", {0, 0, 0}, true);
        copy.sync->_networkInterpolationFactor = c.interpolationFactor;
        Step(10);  // on the floor
        const Vector3 start = copy.player->transform()->position();
        // Offset from the settled position and at its height, so the gap is purely horizontal. At
        // 0.4 it is under the snap distance, and any closing is the chase's work.
        const Vector3 received{start.x + 0.4f, start.y, start.z};
        ASSERT_TRUE(Read(*copy.sync, Record(100, {0, 0, 0}, false, received, {0, 0, 0}, {0, 0, 0}, 0)));
        StepSeconds(4);
        const Vector3 ghost = copy.sync->ghost()->transform()->position();
        EXPECT_NEAR(ghost.x, received.x, 1e-3f) << "the ghost stays put";
        EXPECT_NEAR(ghost.z, received.z, 1e-3f);
        const Vector3 at = copy.player->transform()->position();
        const float gap = std::hypot(ghost.x - at.x, ghost.z - at.z);
        EXPECT_LE(gap, c.gapAfter);
        EXPECT_GE(gap, c.gapAtLeast);
        EXPECT_NEAR(copy.movement->velocity.x, 0, 0.1f) << "and comes to rest";
        Engine::Object::DestroyImmediate(copy.player->sceneObject());
    }
}

TEST_F(PlayerSyncTest, TheGhostRunsOnTheReceivedVelocityAndTheCopyFollows) {
    SyncedPlayer copy = Make("Copy", {0, 0, 0}, true);
    Step(10);
    const float y = copy.player->transform()->position().y;
    // The received position is where the copy already stands, so nothing snaps and later movement
    // comes from the velocity alone. At 6 units a second, half a second would give 3 units without
    // slowing; the check asks for more than 1.5.
    ASSERT_TRUE(Read(*copy.sync, Record(100, {0, 0, 0}, false, {0, y, 0}, {0, 0, 6}, {0, 0, 0}, 0)));
    StepSeconds(0.5f);
    const float ghostZ = copy.sync->ghost()->transform()->position().z;
    EXPECT_GT(ghostZ, 1.5f) << "between records the ghost keeps the last velocity (slowed by no input)";
    EXPECT_GT(copy.player->transform()->position().z, 0.05f);
    EXPECT_LT(copy.player->transform()->position().z, ghostZ);
    EXPECT_EQ(copy.sync->predictedVelocity(), (Vector3{0, 0, 6})) << "the ghost's run leaves it alone";
}

TEST_F(PlayerSyncTest, AResurrectionStopsTheCopysDrift) {
    SyncedPlayer copy = Make("Copy", {0, 0, 0}, true);
    // Gives the copy a velocity and a target first, so the zeros and the new position below must
    // come from the resurrection. The 0.1 offset is too small to snap.
    ASSERT_TRUE(Read(*copy.sync, Record(100, {0, 0, 0}, false, {0.1f, 0, 0}, {5, 0, 5}, {0, 0, 0}, 0)));
    copy.player->sceneObject()->SendMessage("OnResurrection",
                                            ResurrectionInfo({10, 0, -4}, Engine::QuaternionIdentity));
    EXPECT_EQ(copy.sync->lastSyncedPosition(), (Vector3{10, 0, -4}));
    EXPECT_EQ(copy.sync->lastSyncedVelocity(), (Vector3{0, 0, 0}));
    EXPECT_EQ(copy.sync->predictedVelocity(), (Vector3{0, 0, 0}));
    EXPECT_EQ(copy.sync->ghost()->transform()->position(), (Vector3{10, 0, -4}));
}

}  // namespace
