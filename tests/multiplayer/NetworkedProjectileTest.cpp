// A projectile made through the object manager on the peer that did not fire it: the copy neither explodes nor
// deals damage, whatever it runs into, while the owner's own shot does.
#include <gtest/gtest.h>

#include <memory>

#include "RoomFixture.h"
#include "engine/core/Resources.h"
#include "game/GameSession.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerObjectManager.h"
#include "multiplayer/MultiplayerTemplateList.h"
#include "multiplayer/MultiplayerView.h"
#include "player/CombatNetwork.h"
#include "player/Explosion.h"
#include "player/Projectile.h"
#include "tests/player/CombatFixture.h"

namespace Testing {
namespace {

// These tests fire one rocket template from either side of a connection and check which peer lets
// it do harm. SetUp publishes the template, joins a scripted host and puts a recording target in
// the flight path. A rocket then arrives either as the host's creation packet, which yields a
// copy, or through the CombatNetwork hook, which yields this peer's own shot. Hits land in the
// target's recorder and explosions in the static SpawnCounter, so both outcomes can be read after
// the flight.
class NetworkedProjectileTest : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        Engine::RegisterType<HitRecorder>();
        Engine::RegisterType<SpawnCounter>();
        // The counter is static and outlives a test, so a count left by an earlier one has to be
        // cleared here.
        SpawnCounter::made = 0;
        auto* session = Engine::SceneObject::Create("Game")->AddComponent<GameSession>();
        session->connectivity = GameSession::Connectivity::Online;
        session->gameMode = GameSession::GameMode::Multiplayer;

        rocket = Engine::SceneObject::CreateTemplate("Rocket");
        rocket->AddComponent<MultiplayerView>();
        auto* projectile = rocket->AddComponent<Projectile>();
        projectile->_speed = 20;
        // At speed 20 a fuse of 0.2 allows 4 units of flight. The target's near face is at z = 3 -
        // 0.5 = 2.5, so the rocket meets it before the fuse runs out.
        projectile->_detonationTime = 0.2f;
        Engine::SceneObject* blast = Engine::SceneObject::CreateTemplate("Blast");
        blast->AddComponent<Explosion>();
        blast->AddComponent<SpawnCounter>();
        projectile->_explosionTemplate = blast;
        auto list = std::make_unique<MultiplayerTemplateList>();
        // The rocket is the sole entry, which makes its template index 0, the first argument
        // HostCreatesRocket passes.
        list->templates = {rocket};
        ASSERT_TRUE(Engine::Resources::Add("MultiplayerTemplateList", std::move(list)));

        hoster = &ConnectedToScriptedHost(1);
        ASSERT_TRUE(MultiplayerObjectManager::hasInstance());
        // A target straight ahead of the shot, on every layer a projectile hits.
        target = Engine::SceneObject::Create("Target");
        target->transform()->position({0, 0, 3});
        target->AddComponent<Engine::BoxCollider>()->size({2, 2, 1});
        recorder = target->AddComponent<HitRecorder>();
    }

    // The host's creation call for its own rocket at the origin, flying along +Z.
    static std::vector<std::uint8_t> HostCreatesRocket(std::int32_t viewID) {
        // Owner index 0 is the host itself, since SetUp seats this peer at index 1.
        return ManagerCreate(0, 0, viewID, {0, 0, 0});
    }

    Engine::SceneObject* rocket = nullptr;
    Engine::SceneObject* target = nullptr;
    HitRecorder* recorder = nullptr;
    ScriptedMember* hoster = nullptr;
};

TEST_F(NetworkedProjectileTest, TheCombatHooksGoThroughTheObjectManager) {
    ASSERT_TRUE(CombatNetwork::networkInstantiate);
    ASSERT_TRUE(CombatNetwork::networkDestroy);
    Engine::SceneObject* made = CombatNetwork::networkInstantiate(rocket, {}, Engine::QuaternionIdentity);
    ASSERT_NE(made, nullptr);
    const auto& entries = MultiplayerObjectManager::instance()->syncedInstances();
    ASSERT_EQ(entries.size(), 1u);
    // The hook must return the very object the manager has listed, otherwise the destroy call
    // below would not empty the list.
    EXPECT_EQ(entries[0].instance.get(), made);
    EXPECT_FALSE(made->GetComponent<Projectile>()->isNetworkClone);
    CombatNetwork::networkDestroy(made);
    EXPECT_TRUE(MultiplayerObjectManager::instance()->syncedInstances().empty());
}

TEST_F(NetworkedProjectileTest, ACopyNeverExplodesNorDealsDamage) {
    hoster->Send(Code(Msg::DataPacket), HostCreatesRocket(900), EventReceivers::Actors({LocalActor()}));
    Step(1);
    MultiplayerView* copyView = MultiplayerView::Find(900);
    ASSERT_NE(copyView, nullptr);
    Projectile* copy = copyView->sceneObject()->GetComponent<Projectile>();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isNetworkClone);
    // The copy gets the same damage as the owner's shot in the next test, so an empty record
    // cannot be put down to a rocket with nothing to deal.
    copy->damage(50);
    Step(120);  // flies into the target, then past its fuse
    EXPECT_TRUE(recorder->hits.empty());
    EXPECT_EQ(SpawnCounter::made, 0);
}

// The counterpart of the copy test: same rocket, target, damage and number of steps, with the
// local peer as owner. It shows that the flight path does lead to harm.
TEST_F(NetworkedProjectileTest, TheOwnersShotDealsItsDamage) {
    Engine::SceneObject* made = CombatNetwork::networkInstantiate(rocket, {}, Engine::QuaternionIdentity);
    ASSERT_NE(made, nullptr);
    made->GetComponent<Projectile>()->damage(50);
    Step(120);
    // A recorded hit or a spawned explosion is enough; the check fails when both are absent.
    EXPECT_FALSE(recorder->hits.empty() && SpawnCounter::made == 0);
}

}  // namespace
}  // namespace Testing
