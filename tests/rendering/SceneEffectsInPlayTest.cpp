// The first level as the game builds it: the level's common object carries the decal manager and the player's shots
// marks on the walls; the troopers dissolve when they die and come back whole on a restart; the player's
// template carries the dissolve and mutant looks; the level's warning stripes scroll through one shared copy.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/rendering/Renderer.h"
#include "framework/LayerPresets.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/DamageInfo.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerMovement.h"
#include "player/Weapon.h"
#include "rendering/DecalManager.h"
#include "rendering/DissolveMaterialEffect.h"
#include "rendering/UVAnimationEffect.h"
#include "rendering/UVAnimationManager.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

class SceneEffectsInPlayTest : public CampaignRoadTest {
protected:
    bool StartFirstLevel() {
        Starter()->StartNewSinglePlayerGame(0, GameSession::Difficulty::Medium);
        return StepUntil(GameController::State::Playing, "E1M1");
    }
    static Player* LocalPlayer() {
        for (Player* p : Engine::FindObjectsOfType<Player>())
            if (p->playerInfo && p->playerInfo->isLocal) return p;
        return nullptr;
    }
};

TEST_F(SceneEffectsInPlayTest, ThePlayersWeaponMarksTheWallThroughTheLevelsDecalManager) {
    ASSERT_TRUE(StartFirstLevel());
    DecalManager* decals = DecalManager::instance();
    ASSERT_NE(decals, nullptr) << "the level's common object carries the decal manager";
    EXPECT_EQ(decals->sceneObject()->tag(), "LevelCommon");
    EXPECT_EQ(decals->_decalSurfaceMask, LayerPresets::WorldMask());

    Player* player = LocalPlayer();
    ASSERT_NE(player, nullptr);
    Weapon* weapon = player->currentWeapon.get();
    ASSERT_NE(weapon, nullptr);
    ASSERT_FALSE(weapon->_decalTemplates.empty()) << "the weapon's template names its marks";

    // A shot from the spawn point at the wall behind it, marked with the weapon's own templates as its hit does.
    Engine::RaycastHit hit;
    ASSERT_TRUE(Engine::Physics::Raycast({0, 1.5f, 0}, {0, 0, -1}, hit, 10, static_cast<std::uint32_t>(weapon->_raycastLayers)));
    ASSERT_EQ(hit.sceneObject()->layer(), LayerPresets::World());
    DecalManager::CreateRandomDecal(weapon->_decalTemplates, hit);
    ASSERT_FALSE(decals->decals().empty()) << "a shot at a World wall leaves a mark";
    const Engine::SceneObject* mark = decals->decals().back().get();
    EXPECT_EQ(mark->transform()->parent(), decals->transform());
    EXPECT_LT(mark->transform()->position().z, -1.5f) << "on the wall behind the spawn point";

    // The next level starts without the last one's marks.
    decals->Reset();
    EXPECT_TRUE(decals->decals().empty());
}

TEST_F(SceneEffectsInPlayTest, ATrooperDissolvesAwayWhenItDiesAndComesBackWholeOnARestart) {
    ASSERT_TRUE(StartFirstLevel());
    Engine::SceneObject* trooper = Engine::SceneObject::Find("TrooperWest");
    ASSERT_NE(trooper, nullptr);
    DissolveEffect* dissolve = trooper->GetComponent<DissolveEffect>();
    ASSERT_NE(dissolve, nullptr) << "the level's trooper carries the dissolve";
    ASSERT_EQ(dissolve->_targetRenderers.size(), 1u);
    Engine::Renderer* body = dissolve->_targetRenderers[0].get();
    ASSERT_NE(body, nullptr);
    Engine::Material* original = body->sharedMaterial();

    ActorHealth* health = trooper->GetComponent<ActorHealth>();
    health->InflictDamage(std::make_shared<DamageInfo>(nullptr, nullptr, 1000, Engine::Vector3(0), Engine::Vector3(0),
                                                       Engine::Vector3(0, 0, 1), false, false, 0));
    ASSERT_TRUE(health->isDead);
    EXPECT_TRUE(dissolve->dissolving());
    EXPECT_FALSE(dissolve->dissolvingIn()) << "death dissolves it out";
    EXPECT_NE(body->sharedMaterial(), original);

    Engine::SceneObject::SendMessageToAll("OnRestartLevel");
    EXPECT_EQ(body->sharedMaterial(), original) << "a restart brings its own material back";
    EXPECT_FALSE(dissolve->dissolving());
}

TEST_F(SceneEffectsInPlayTest, ThePlayerCarriesBothLooksAndBecomingTheMutantBlendsItsLookIn) {
    ASSERT_TRUE(StartFirstLevel());
    Player* player = LocalPlayer();
    ASSERT_NE(player, nullptr);
    MutantEffect* mutant = player->GetComponent<MutantEffect>();
    DissolveEffect* dissolve = player->GetComponent<DissolveEffect>();
    ASSERT_NE(mutant, nullptr);
    ASSERT_NE(dissolve, nullptr);
    ASSERT_FALSE(mutant->_targetRenderers.empty());
    EXPECT_TRUE(mutant->_targetRenderers[0]->sceneObject()->transform()->IsChildOf(player->transform()))
        << "the copy's references point at its own body";
    player->SetIsMutant(true, false);
    EXPECT_TRUE(mutant->dissolvingIn());
    Step(70);
    EXPECT_EQ(mutant->dissolveValue(), 1);
    player->SetIsMutant(false, false);
    EXPECT_FALSE(mutant->dissolvingIn());
}

TEST_F(SceneEffectsInPlayTest, TheWarningStripesScrollThroughOneSharedCopy) {
    ASSERT_TRUE(StartFirstLevel());
    Engine::SceneObject* stripes = Engine::SceneObject::Find("WarningStripes");
    ASSERT_NE(stripes, nullptr);
    const UVAnimationEffect* effect = stripes->GetComponent<UVAnimationEffect>();
    ASSERT_NE(effect, nullptr);
    Engine::Material* copy = stripes->GetComponent<Engine::MeshRenderer>()->sharedMaterial();
    ASSERT_EQ(copy, effect->replacementMaterial());
    const auto* record = UVAnimationManager::instance()->GetAnimatedMaterial(copy);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->refCount, 1) << "one reference, though a scene load ran the swap again";
    const float before = copy->GetTextureOffset("_MainTex").x;
    Step(10);
    EXPECT_NE(copy->GetTextureOffset("_MainTex").x, before);
    EXPECT_EQ(copy->GetTextureOffset("_Illum"), copy->GetTextureOffset("_MainTex"));
}

}  // namespace
