// The sample map's loose crate between peers, from the map's own file: a blast on the host pushes it and the host's
// view sends its new pose to the other peers; on a client the host's record moves it, and another peer's is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RoomMatchFixture.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "multiplayer/MultiplayerObjectManager.h"
#include "multiplayer/SyncedRigidbody.h"
#include "player/Explosion.h"
#include "player/Projectile.h"
#include "player/Weapon.h"

namespace Testing {
namespace {

using Engine::ScriptedMember;
using Engine::Vector3;

// Plays a match on the sample map and follows its loose crate across peers. As host, the test sets
// off a blast and reads the crate's poses back from the packets a scripted member received. As
// client, it feeds in hand-built records from the host and from another member and watches the
// local body. Both directions rely on this view id and on the record's field order. The match must
// be playing and the crate at rest before a start position is taken.
constexpr std::int32_t CrateViewID = 40;  // the crate's view in MP01

class SyncedPropTest : public RoomMatchFixture {
protected:
    // Starts the match and answers for the scripted members. Each one is matched by nickname to
    // its player record here and sends the ready call for that record; the local player and empty
    // slots are passed over. A failed ASSERT leaves just this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void PlayAsHost(const std::vector<ScriptedMember*>& joined) {
        ASSERT_NO_FATAL_FAILURE(StartMatch(5));
        for (ScriptedMember* m : joined)
            for (const auto& p : Multiplayer::players())
                if (p && p != Multiplayer::player() && p->name == m->client().localMember().nickname)
                    Call(*m, SessionViewID, "OnRemotePlayerReady", p);
        ASSERT_TRUE(StepUntil(State::Playing));
    }

    static Engine::Rigidbody* Crate() {
        // Gives null both when the map has no such object and when the object has no rigid body,
        // so callers check once.
        Engine::SceneObject* crate = Engine::SceneObject::Find("Crate");
        return crate ? crate->GetComponent<Engine::Rigidbody>() : nullptr;
    }

    // The positions in the crate's sync records a member received, oldest first.
    static std::vector<Vector3> CratePositionsSentTo(const ScriptedMember& member) {
        std::vector<Vector3> positions;
        for (const auto& event : member.EventsOf(Code(Msg::DataPacket))) {
            // Event contents are a variant, and anything other than bytes is passed over.
            const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&event.content);
            if (!bytes) continue;
            MultiplayerBuffer buffer(*bytes);
            std::int32_t id = 0;
            bool isRemoteCall = true;
            Vector3 position{};
            buffer.Serialize(id);
            buffer.Serialize(isRemoteCall);
            buffer.Serialize(position);
            // The position is read before the packet is known to be a crate record. For a remote
            // call or another view it is meaningless, and this test throws it away along with
            // reads that ran past the end.
            if (id == CrateViewID && !isRemoteCall && !buffer.readFailed()) positions.push_back(position);
        }
        return positions;
    }

    // A sync record of the crate as the owner's buffer code writes it: at rest at the position.
    static std::vector<std::uint8_t> CrateRecord(Vector3 position) {
        MultiplayerBuffer buffer;
        std::int32_t id = CrateViewID;
        bool isRemoteCall = false;
        // All four vectors must be present, because a short record is ignored whole. Zero
        // velocities keep the crate from drifting off the given position.
        Vector3 euler{0, 0, 0}, velocity{0, 0, 0}, angular{0, 0, 0};
        buffer.Serialize(id);
        buffer.Serialize(isRemoteCall);
        buffer.Serialize(position);
        buffer.Serialize(euler);
        buffer.Serialize(velocity);
        buffer.Serialize(angular);
        return buffer.data();
    }
};

TEST_F(SyncedPropTest, ABlastOnTheHostMovesTheCrateOnThePeers) {
    auto joined = HostWith({"Ann"});
    ASSERT_EQ(joined.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(PlayAsHost(joined));
    Engine::Rigidbody* crate = Crate();
    ASSERT_NE(crate, nullptr) << "MP01 holds a loose crate with a rigid body";
    const MultiplayerView* view = crate->GetComponent<MultiplayerView>();
    ASSERT_NE(view, nullptr);
    // Checks the map's wiring: without the synced body as the observed component, the view would
    // have no pose to send.
    EXPECT_EQ(view->observed.get(), crate->GetComponent<SyncedRigidbody>()) << "the crate's view carries its body";
    Step(60);  // settled on the floor
    const Vector3 start = crate->position();

    // The rocket's own explosion, set off beside the crate.
    Engine::SceneObject* launcher = Engine::SceneFile::LoadTemplate("Weapons/Launcher");
    // Each link from weapon to rocket to explosion may be missing, so null is carried along and
    // one assertion covers the chain. Going through the real templates means the test follows
    // whatever explosion the launcher ships with.
    const Weapon* weapon = launcher ? launcher->GetComponent<Weapon>() : nullptr;
    const Engine::SceneObject* rocket = weapon ? weapon->_projectileTemplate.get() : nullptr;
    const Projectile* projectile = rocket ? rocket->GetComponent<Projectile>() : nullptr;
    ASSERT_TRUE(projectile && projectile->_explosionTemplate);
    // Placed 0.9 to one side along z, so the push has a clear direction.
    Engine::SceneObject* blast = Engine::Instantiate(projectile->_explosionTemplate.get(), start + Vector3{0, 0, 0.9f},
                                                     Engine::QuaternionIdentity);
    ASSERT_NE(blast, nullptr);
    // Set after the blast is made and before the next step, so the test's strength does not hang
    // on the template's own damage.
    blast->GetComponent<Explosion>()->damage = 100;
    // Two seconds at 60 Hz let the crate slide and come to rest, which the comparison with the
    // last record needs.
    Step(120);

    const Vector3 moved = crate->position();
    ASSERT_GT(Engine::Distance(moved, start), 0.01f) << "the blast pushes the loose crate";
    const std::vector<Vector3> sent = CratePositionsSentTo(*joined[0]);
    ASSERT_FALSE(sent.empty()) << "the host sends the crate's pose to the other peer";
    // Records go out at intervals, so one sent in mid-slide would lie behind the final pose. A
    // match within 0.02 shows that the resting pose was sent too.
    EXPECT_LT(Engine::Distance(sent.back(), moved), 0.02f) << "the last record sent is where the crate came to rest";
}

TEST_F(SyncedPropTest, OnAClientTheHostsRecordMovesTheCrateAndAnotherPeersIsRefused) {
    ScriptedMember& host = JoinScriptedHost({"Mallory"});
    ASSERT_NO_FATAL_FAILURE(StartMatch(5));
    Call(host, SessionViewID, "OnRemoteAllPlayersReady", true);
    ASSERT_TRUE(StepUntil(State::Playing));
    Engine::Rigidbody* crate = Crate();
    ASSERT_NE(crate, nullptr);
    Step(30);
    const Vector3 start = crate->position();

    // Relies on the fixture adding the named member after the host, which makes Mallory the last
    // entry.
    ScriptedMember* mallory = members.back().get();
    // The offset of 3 is 300 times the tolerance below, so settling cannot be mistaken for an
    // accepted record.
    mallory->Send(Code(Msg::DataPacket), CrateRecord(start + Vector3{0, 0, 3}), ToMe());
    Step(1);
    EXPECT_LT(Engine::Distance(crate->position(), start), 0.01f) << "a peer that does not own the crate moves nothing";

    // Half of Mallory's offset, so a crate moved late by her record would miss this target by 1.5
    // and fail.
    const Vector3 target = start + Vector3{0, 0, 1.5f};
    host.Send(Code(Msg::DataPacket), CrateRecord(target), ToMe());
    Step(1);
    EXPECT_LT(Engine::Distance(crate->position(), target), 0.05f) << "the host's record moves the crate here";
}

}  // namespace
}  // namespace Testing
