// The hit marker: a hit the player dealt shows on its HUD, on this peer and when the victim's owner reports it,
// and never for the player hurting itself.
#include <gtest/gtest.h>

#include "NetworkedActorFixture.h"
#include "engine/core/Log.h"
#include "hud/HUD.h"

namespace {

class PlayerHitMarkerTest : public Testing::NetworkedActorFixture {
protected:
    // Gives the living's player a HUD and takes away the spy, so only the player can receive its messages.
    HUD* GiveHUD(Testing::Living& living) {
        Engine::Object::DestroyImmediate(living.spy);
        living.spy = nullptr;
        HUD* hud = Engine::SceneObject::Create("HUD")->AddComponent<HUD>();
        living.object->GetComponent<Player>()->playerHUD = hud;
        return hud;
    }
    bool NoReceiver() { return log().Contains("SendMessage NotifyHit has no receiver!"); }
};

TEST_F(PlayerHitMarkerTest, AHitDealtHereShowsTheMarkerUntilItFades) {
    Testing::Living attacker = Make("Local player");
    Testing::Living victim = Make("Target");
    HUD* hud = GiveHUD(attacker);
    ASSERT_FALSE(hud->hitMarkerShown());

    victim.health->InflictDamage(Hit(attacker.actor, 10));
    EXPECT_TRUE(hud->hitMarkerShown());
    EXPECT_FLOAT_EQ(hud->hitMarkerTimeLeft(), HUD::HitMarkerSeconds);

    StepSeconds(HUD::HitMarkerSeconds + 0.05f);
    EXPECT_FALSE(hud->hitMarkerShown());
}

TEST_F(PlayerHitMarkerTest, AHitReportedByTheVictimsOwnerReachesThePlayer) {
    Testing::Living victim = Networked("Local player", 20, local);
    Testing::Living attacker = Networked("Other's player", 21, other);
    HUD* hud = GiveHUD(attacker);
    log().Clear();

    backend.Deliver(ForwardedHit(victim, 0, 21, 30).bytes(), other);

    EXPECT_EQ(victim.health->health, 70);
    EXPECT_TRUE(hud->hitMarkerShown());
    EXPECT_FALSE(NoReceiver());
}

// A player without a HUD (a bot, a remote copy) still receives the message, and shows nothing.
TEST_F(PlayerHitMarkerTest, APlayerWithoutAHUDTakesTheMessageQuietly) {
    Testing::Living victim = Networked("Local player", 20, local);
    Testing::Living attacker = Networked("Other's player", 21, other);
    Engine::Object::DestroyImmediate(attacker.spy);
    log().Clear();
    backend.Deliver(ForwardedHit(victim, 0, 21, 30).bytes(), other);
    EXPECT_EQ(victim.health->health, 70);
    EXPECT_FALSE(NoReceiver());
}

TEST_F(PlayerHitMarkerTest, HurtingItselfShowsNoMarker) {
    Testing::Living self = Make("Local player");
    HUD* hud = GiveHUD(self);
    self.health->InflictDamage(Hit(self.actor, 10));
    EXPECT_LT(self.health->health, 100);
    EXPECT_FALSE(hud->hitMarkerShown());
}

}  // namespace
