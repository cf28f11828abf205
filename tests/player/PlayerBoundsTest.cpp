// The out-of-bounds rule: only a networked match moves a fallen player, and a player waiting for its spawn point
// asks once, not once a frame.
#include <gtest/gtest.h>

#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/LevelBounds.h"
#include "tests/player/PlayerFixture.h"

namespace {

using Testing::PlayerTest;

class PlayerBoundsTest : public PlayerTest {
protected:
    void MakeMatch(GameSession::Connectivity connectivity) {
        Engine::SceneObject::Create("Session")->AddComponent<GameSession>()->connectivity = connectivity;
        Engine::SceneObject::Create("Match")->AddComponent<GameController>();
    }
};

TEST_F(PlayerBoundsTest, OfflineAFallenPlayerIsLeftAlone) {
    MakeMatch(GameSession::Connectivity::Offline);
    Player* player = MakePlayer({0, -5, 0}, true);
    Step(30);
    EXPECT_FALSE(player->spawnRequestPending());
    EXPECT_LT(player->transform()->position().y, -5);
}

// A networked client's request waits for the host: the player keeps one request outstanding while it stays below
// the level, whatever the number of frames, and without a `LevelBounds` box only the height counts.
TEST_F(PlayerBoundsTest, ANetworkedPlayerBelowTheLevelAsksOnceAndWaits) {
    MakeMatch(GameSession::Connectivity::LAN);
    MakeFloor();
    Player* standing = MakePlayer({50, 0, 50}, true);  // far from the origin: no bounds box, so not outside
    Player* fallen = MakePlayer({0, -5, 0}, true);
    Step(30);
    EXPECT_FALSE(standing->spawnRequestPending());
    EXPECT_FALSE(standing->IsOutsideLevelBounds());
    EXPECT_TRUE(fallen->spawnRequestPending());
    EXPECT_FALSE(log().Contains("Calculating spawn position")) << "a client does not answer its own request";
}

// The bounds are the box of the level's `LevelBounds` marker, whatever its object is called; an object merely
// named "LevelBounds" is no marker.
TEST_F(PlayerBoundsTest, ALevelBoundsBoxCountsItsFacesAsInside) {
    Engine::SceneObject* impostor = Engine::SceneObject::Create("LevelBounds");
    impostor->AddComponent<Engine::BoxCollider>()->size({1, 1, 1});
    Engine::SceneObject* bounds = Engine::SceneObject::Create("Arena");
    bounds->transform()->position({0, 5, 0});
    bounds->AddComponent<Engine::BoxCollider>()->size({20, 10, 20});
    bounds->AddComponent<LevelBounds>();
    MakeFloor();
    Player* player = MakePlayer({0, 0, 0}, true);
    EXPECT_FALSE(player->IsOutsideLevelBounds());
    player->transform()->position({10, 0, 0});
    EXPECT_FALSE(player->IsOutsideLevelBounds());
    player->transform()->position({10.5f, 0, 0});
    EXPECT_TRUE(player->IsOutsideLevelBounds());
}

}  // namespace
