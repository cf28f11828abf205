// Lightning: strobes strike each visible actor once and no more than one strobe holds an actor; the rest strike
// the surroundings or stay dark; walls block; a copy's lightning deals no damage.
#include <gtest/gtest.h>

#include "CombatFixture.h"
#include "engine/rendering/LineRenderer.h"
#include "engine/rendering/Material.h"
#include "player/Lightning.h"
#include "player/Projectile.h"

using Engine::Vector3;
using Testing::CombatFixture;
using Testing::Target;

namespace {

// Runs an energy ball, a projectile that carries a Lightning component, among targets and checks
// whom its strobes take. EnergyBall wires the two components to each other and to a strobe
// template; stepping frames then lets the strobes strike. Results come from the targets'
// recorders, from the lightning's own lists and from which line renderers are enabled. The clone
// flag and the shooter sit on the projectile, and they decide whether damage is dealt and to whom
// it is credited.
class LightningTest : public CombatFixture {
protected:
    Lightning* EnergyBall(bool copy, Actor* shooter) {
        Engine::SceneObject* strobe = Engine::SceneObject::CreateTemplate("Strobe");
        strobe->AddComponent<Engine::LineRenderer>()->sharedMaterial(&material);

        Engine::SceneObject* ball = Engine::SceneObject::Create("Energy ball");
        // Woken only after the projectile, template, masks and radius are set, so that Lightning
        // does not start without them.
        ball->SetActive(false);
        Projectile* projectile = ball->AddComponent<Projectile>();
        projectile->_propelled = false;
        // Equal bounds pin the projectile's damage to a single value, so hits can be compared with
        // an exact figure.
        projectile->_minDamage = projectile->_maxDamage = 50;
        Lightning* lightning = ball->AddComponent<Lightning>();
        lightning->owner = projectile;
        lightning->_strobeTemplate = strobe;
        lightning->_targetLayerMask = LayerPresets::MonsterMask() | LayerPresets::PlayerMask();
        lightning->_blockingMask = LayerPresets::WorldMask();
        lightning->_layerMask = LayerPresets::WorldMask();
        lightning->_unscaledRadius = 5;
        ball->SetActive(true);
        // Set after waking but before the first step, in time for the first strike.
        projectile->isNetworkClone = copy;
        projectile->owner = shooter;
        return lightning;
    }

    // Counts the strobes whose line is showing; one without a renderer counts as dark.
    static int LitStrobes(const Lightning& lightning) {
        int lit = 0;
        for (const auto& strobe : lightning.strobes())
            if (strobe.lineRenderer && strobe.lineRenderer->enabled()) ++lit;
        return lit;
    }

    // Kept by the fixture because the strobe template holds a pointer to it, which a local in
    // EnergyBall would leave dangling.
    Engine::Material material{"Strobe material"};
};

TEST_F(LightningTest, FiveStrobesStrikeThreeVisibleActorsOnceEach) {
    Actor* shooter = MakePlayer({0, 0, -2});
    // Gives the shooter a collider two units from the ball, where a search can come upon it. The
    // three hits counted below show that it is not struck by its own lightning.
    shooter->sceneObject()->AddComponent<Engine::BoxCollider>();
    std::vector<Target> visible;
    for (Vector3 at : {Vector3{2, 0, 0}, Vector3{-2, 0, 0}, Vector3{0, 0, 3}}) {
        visible.push_back(MakeTarget(at));
        visible.back().object->AddComponent<Actor>();
    }
    Target hidden = MakeTarget({0, 0, -4});
    hidden.object->AddComponent<Actor>();
    // Fills z from -3.1 to -2.9. The actor behind it, at distance 4, is within the radius of 5 and
    // is spared only because the wall is in between.
    Wall({0, 0, -3}, {4, 4, 0.2f});
    Lightning* lightning = EnergyBall(false, shooter);
    Step(2);

    ASSERT_EQ(lightning->strobes().size(), 5u);
    EXPECT_EQ(lightning->strobes()[0].sceneObject->name(), "Strobe (Clone) 0");
    EXPECT_EQ(lightning->strobes()[0].lineRenderer->sharedMaterial(), lightning->strobeMaterial());
    EXPECT_NE(lightning->strobeMaterial(), &material) << "a copy shared by its strobes";
    EXPECT_EQ(lightning->enemyHits.size(), 3u);
    for (const Target& target : visible) {
        ASSERT_EQ(target.recorder->hits.size(), 1u);
        const DamageInfo& hit = target.recorder->hits[0];
        EXPECT_FLOAT_EQ(hit.damageAmount, 5);
        EXPECT_TRUE(hit.instaGib);
        EXPECT_EQ(hit.weaponIndex, 3);
        EXPECT_EQ(hit.attackingActor, shooter);
    }
    EXPECT_TRUE(hidden.recorder->hits.empty());
    // The two strobes left over strike the wall when a random ray finds it, and stay dark otherwise.
    EXPECT_GE(LitStrobes(*lightning), 3);
    EXPECT_EQ(lightning->attacking.size(), 3u);

    // The same actors are struck again only when a strobe takes them anew, after its time to live.
    Step(1);
    for (const Target& target : visible)
        EXPECT_EQ(target.recorder->hits.size(), 1u);
    // The check asks for at least two hits, since the number of times a strobe returns to an actor
    // in half a second is not fixed.
    StepFor(0.5f);
    for (const Target& target : visible)
        EXPECT_GE(target.recorder->hits.size(), 2u);
}

TEST_F(LightningTest, ACopysLightningDrawsButDealsNoDamage) {
    Target target = MakeTarget({2, 0, 0});
    target.object->AddComponent<Actor>();
    Lightning* lightning = EnergyBall(true, nullptr);
    // The test above shows the owner's lightning striking again within this time, so a recorder
    // still empty here cannot be put down to stopping too early.
    StepFor(0.5f);
    // A lit strobe shows that the lightning did run, which gives the missing damage its meaning.
    EXPECT_GE(LitStrobes(*lightning), 1);
    EXPECT_TRUE(target.recorder->hits.empty());
}

}  // namespace
