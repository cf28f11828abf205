// The lone player's body on the campaign's own level: its own camera leaves it out, so no camera sees it and its
// animation tree holds still; the third-person view of the downed player shows it, and the tree ticks again.
#include <gtest/gtest.h>

#include "animation/AnimationTree.h"
#include "engine/rendering/Renderer.h"
#include "player/Player.h"
#include "player/PlayerAnimation.h"
#include "player/PlayerManager.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

using State = GameController::State;

class PlayerBodyVisibilityTest : public CampaignRoadTest {
public:
    void OnTick() { ++ticks; }

protected:
    int ticks = 0;
};

}  // namespace

TEST_F(PlayerBodyVisibilityTest, TheFirstPersonBodyIsUnseenAndItsTreeHoldsTillTheThirdPersonViewShowsIt) {
    StartNewGameAt("E1M1", false, GameSession::Difficulty::Medium);
    ASSERT_TRUE(StepUntil(State::Playing, "E1M1"));
    Player* player = PlayerManager::instance()->GetLocalPlayer(0);
    ASSERT_NE(player, nullptr);
    const PlayerAnimation* body = player->GetComponentInChildren<PlayerAnimation>();
    ASSERT_NE(body, nullptr);
    const Engine::Renderer* renderer = body->_characterRenderer.get();
    AnimationTree* tree = body->_animationTree.get();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->_renderer.get(), renderer) << "a lone local player's tree is gated by its body";
    tree->onAnimationUpdated.AddListener(Engine::Delegate<void()>(this, &PlayerBodyVisibilityTest::OnTick));

    Step(30);
    EXPECT_FALSE(renderer->isVisible()) << "the player's own camera leaves its body out";
    EXPECT_EQ(ticks, 0) << "nobody sees the body: its tree does not tick";

    // The view a downed player gets: the camera above and behind, turning frame by frame to the body, its layer
    // drawn.
    player->SetupPlayerCamera(player->_downedCameraPosition.get(), true);
    for (int frame = 0; frame < 60; ++frame) {
        player->FindDownedCameraPosition(player->transform()->position());
        Step();
    }
    EXPECT_TRUE(renderer->isVisible());
    EXPECT_GT(ticks, 0) << "the seen body animates";

    // Back on the eye, the body is out of sight again and the tree stops once more.
    player->SetupPlayerCamera(player->eye(), false);
    Step(2);
    ticks = 0;
    Step(30);
    EXPECT_FALSE(renderer->isVisible());
    EXPECT_EQ(ticks, 0);
}
