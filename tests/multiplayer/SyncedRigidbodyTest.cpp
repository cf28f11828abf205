// The rigid body's sync record: its 384-bit layout, a round trip between two bodies, and a short record ignored.
#include <gtest/gtest.h>

#include "MultiplayerFixture.h"
#include "engine/physics/Rigidbody.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/SyncedRigidbody.h"

namespace Testing {
namespace {

// Tests the rigid body's record directly on a buffer, without a view, a backend or a packet start.
// One body is given a pose and velocities and writes them; a second reads the same bytes and is
// compared with the first. The reading side is also given a cut record, which must leave the body
// where it was. The multiplayer types have to be registered before the components are added.
class SyncedRigidbodyTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterMultiplayerTypes();
    }
    static SyncedRigidbody* Body(const char* name) {
        Engine::SceneObject* object = Engine::SceneObject::Create(name);
        // Gravity is off, so nothing but the test's own values should set the body moving. The
        // rigid body is added before the component that syncs it.
        object->AddComponent<Engine::Rigidbody>()->useGravity(false);
        return object->AddComponent<SyncedRigidbody>();
    }
    static Engine::Rigidbody* RigidbodyOf(SyncedRigidbody* s) { return s->GetComponent<Engine::Rigidbody>(); }
};

TEST_F(SyncedRigidbodyTest, ARecordCarriesPoseAndVelocitiesInItsOrder) {
    SyncedRigidbody* from = Body("From");
    Engine::Rigidbody* body = RigidbodyOf(from);
    // The vectors differ from one another, so two fields swapped in the record would show.
    body->position({1, 2, 3});
    body->rotation(Engine::Euler(0, 90, 0));
    body->velocity({4, 5, 6});
    body->angularVelocity({0, 0.5f, 0});
    MultiplayerBuffer writer;
    from->OnSerializeMultiplayerView(writer);
    const std::vector<std::uint8_t> bytes = writer.data();
    // Four vectors of three 32-bit floats: 4 x 3 x 32 = 384 bits, or 48 bytes. An extra field or
    // padding would break peers that expect this layout.
    EXPECT_EQ(bytes.size() * 8, 384u);

    // Position, Euler angles, velocity, angular velocity.
    MultiplayerBuffer reader(bytes);
    Engine::Vector3 v[4];
    for (auto& x : v) reader.Serialize(x);
    EXPECT_EQ(v[0], (Engine::Vector3{1, 2, 3}));
    // Compared loosely, since the angle passes through a quaternion and back; the other fields are
    // copied as floats and must match exactly.
    EXPECT_NEAR(v[1].y, 90, 1e-3f);
    EXPECT_EQ(v[2], (Engine::Vector3{4, 5, 6}));
    EXPECT_EQ(v[3], (Engine::Vector3{0, 0.5f, 0}));

    SyncedRigidbody* to = Body("To");
    MultiplayerBuffer into(bytes);
    to->OnSerializeMultiplayerView(into);
    Engine::Rigidbody* copy = RigidbodyOf(to);
    EXPECT_EQ(copy->position(), (Engine::Vector3{1, 2, 3}));
    EXPECT_EQ(copy->velocity(), (Engine::Vector3{4, 5, 6}));
    EXPECT_EQ(copy->angularVelocity(), (Engine::Vector3{0, 0.5f, 0}));
    EXPECT_NEAR(Engine::EulerAngles(copy->rotation()).y, 90, 1e-3f);
}

TEST_F(SyncedRigidbodyTest, AShortRecordChangesNothing) {
    SyncedRigidbody* from = Body("From");
    RigidbodyOf(from)->position({1, 2, 3});
    MultiplayerBuffer writer;
    from->OnSerializeMultiplayerView(writer);
    std::vector<std::uint8_t> bytes = writer.data();
    // 40 of 48 bytes hold ten of the twelve floats. The position is complete and could be read,
    // but the record runs out inside the angular velocity, so none of it may be applied.
    bytes.resize(40);
    SyncedRigidbody* to = Body("To");
    RigidbodyOf(to)->position({9, 9, 9});
    MultiplayerBuffer reader(bytes);
    to->OnSerializeMultiplayerView(reader);
    EXPECT_TRUE(reader.readFailed());
    EXPECT_EQ(RigidbodyOf(to)->position(), (Engine::Vector3{9, 9, 9}));
}

}  // namespace
}  // namespace Testing
