// The first level as the game builds it: the level's common object carries the decal manager and the player's shots
// marks on the walls; the troopers dissolve when they die and come back whole on a restart; the player's
// template carries the dissolve and mutant looks; the level's warning stripes scroll through one shared copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/rendering/Mesh.h"
#include "engine/rendering/MeshFilter.h"
#include "engine/rendering/Renderer.h"
#include "game/LevelMetadata.h"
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

// Adds two ways into play to the campaign fixture, the first level and an offline match, and a
// lookup of the local player. The tests then step frames and compare materials, decals or offsets
// before and after.
class SceneEffectsInPlayTest : public CampaignRoadTest {
protected:
    // The result tells whether play was reached, so callers wrap it in ASSERT_TRUE and stop before
    // touching objects that a failed start would not have made.
    bool StartFirstLevel() {
        StartNewGameAt("E1M1", false, GameSession::Difficulty::Medium);
        return StepUntil(GameController::State::Playing, "E1M1");
    }
    bool StartMatch() {
        const auto map = LevelMetadata::instance()->GetMultiplayerDetails("MP01");
        // The details are dereferenced below, so an unknown map ends as a failed start instead of
        // a crash.
        if (!map) return false;
        Starter()->StartNewMultiplayerGame(GameSession::Connectivity::Offline, GameSession::GameMode::Multiplayer,
                                           GameSession::MultiplayerMode::Deathmatch, 1, 1, 15, *map);
        return StepUntil(GameController::State::Playing, "MP01");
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
    // Marks are meant for World surfaces only, so the mask must match that preset exactly.
    EXPECT_EQ(decals->_decalSurfaceMask, LayerPresets::WorldMask());

    Player* player = LocalPlayer();
    ASSERT_NE(player, nullptr);
    Weapon* weapon = player->currentWeapon.get();
    ASSERT_NE(weapon, nullptr);
    ASSERT_FALSE(weapon->_decalTemplates.empty()) << "the weapon's template names its marks";

    // A shot from the spawn point at the wall behind it, marked with the weapon's own templates as its hit does.
    Engine::RaycastHit hit;
    // The ray uses the weapon's own layers, so it meets what a real shot would meet, within 10
    // units along negative z.
    ASSERT_TRUE(Engine::Physics::Raycast({0, 1.5f, 0}, {0, 0, -1}, hit, 10, static_cast<std::uint32_t>(weapon->_raycastLayers)));
    // The weapon's layers may take in more than World, so the surface is confirmed before a mark
    // is expected on it.
    ASSERT_EQ(hit.sceneObject()->layer(), LayerPresets::World());
    // The call is static and takes no manager; the mark must still turn up in the list of the
    // level's manager found above.
    DecalManager::CreateRandomDecal(weapon->_decalTemplates, hit);
    ASSERT_FALSE(decals->decals().empty()) << "a shot at a World wall leaves a mark";
    // The list grows at its end, so the back is the mark just made. It must hang under the
    // manager's transform.
    const Engine::SceneObject* mark = decals->decals().back().get();
    EXPECT_EQ(mark->transform()->parent(), decals->transform());
    EXPECT_LT(mark->transform()->position().z, -1.5f) << "on the wall behind the spawn point";

    // The next level starts without the last one's marks.
    decals->Reset();
    EXPECT_TRUE(decals->decals().empty());
}

// A restart of the level takes the marks of the last attempt away with it.
TEST_F(SceneEffectsInPlayTest, ALevelRestartClearsTheDecals) {
    ASSERT_TRUE(StartFirstLevel());
    DecalManager* decals = DecalManager::instance();
    Player* player = LocalPlayer();
    ASSERT_NE(player, nullptr);
    Weapon* weapon = player->currentWeapon.get();
    Engine::RaycastHit hit;
    ASSERT_TRUE(Engine::Physics::Raycast({0, 1.5f, 0}, {0, 0, -1}, hit, 10, static_cast<std::uint32_t>(weapon->_raycastLayers)));
    DecalManager::CreateRandomDecal(weapon->_decalTemplates, hit);
    // Exactly one mark before the restart, so the empty list afterwards can only come from
    // clearing.
    ASSERT_EQ(decals->decals().size(), 1u);
    // A Ref is kept by value because the list entry goes away. It reads null once its object is
    // destroyed, where a raw pointer would be left dangling.
    const Engine::Ref<Engine::SceneObject> mark = decals->decals().back();

    GameController::instance()->RestartLevel();
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M1"));
    // The manager itself outlives the restart; only its marks go.
    EXPECT_EQ(DecalManager::instance(), decals) << "the same level's manager";
    EXPECT_TRUE(decals->decals().empty());
    EXPECT_EQ(mark.get(), nullptr) << "the mark's object is gone";
}

// In a match the body and its third-person weapons dissolve in when the player spawns, fade out halfway to a
// respawn after a frag and dissolve in again when it comes back; the campaign's player never dissolves.
TEST_F(SceneEffectsInPlayTest, AMatchPlayerDissolvesInAtSpawnOutHalfwayToTheRespawnAndInAgain) {
    ASSERT_TRUE(StartMatch());
    Player* player = LocalPlayer();
    ASSERT_NE(player, nullptr);
    // Two separate effects run side by side, one for the body and one for the third-person
    // weapons, and both must follow the same spawn and death timing.
    DissolveEffect* body = player->_playerDissolveEffect.get();
    DissolveEffect* weapons = player->_weaponDissolveEffect.get();
    ASSERT_NE(body, nullptr) << "the template links the body's dissolve";
    ASSERT_NE(weapons, nullptr) << "and the weapons'";
    EXPECT_EQ(body, player->GetComponent<DissolveEffect>());
    ASSERT_EQ(weapons->_targetRenderers.size(), 4u);
    for (const auto& renderer : weapons->_targetRenderers) {
        ASSERT_NE(renderer.get(), nullptr);
        // A player made from a template must point at its own children; a reference left on the
        // template would dissolve the wrong model.
        EXPECT_TRUE(renderer->transform()->IsChildOf(player->transform()));
    }
    // The spawn's dissolve in finishes within a second and gives the body its own material back.
    Engine::Renderer* bodyRenderer = body->_targetRenderers.front().get();
    // The tests count 60 frames to a second, so this waits at most two seconds and leaves early
    // once the effect ends. The check after it catches a run that never finishes.
    for (int frame = 0; frame < 120 && body->dissolving(); ++frame) Step();
    EXPECT_FALSE(body->dissolving());
    // An effect that never started would also report that it isn't dissolving, so the existing
    // copies are what prove a finished run.
    EXPECT_FALSE(body->GetMaterials().empty()) << "it ran: its copies exist";
    // Taken only after the dissolve in has ended, since during it the renderer draws a copy and
    // the later comparisons would be against the wrong material.
    const Engine::Material* own = bodyRenderer->sharedMaterial();

    player->actorHealth->KillImmediate();
    const float half = player->_resurrectionDelay * 0.5f;
    // Stops about 0.1 seconds short of halfway. With a delay of 5 seconds, half is 2.5 and this
    // steps 2.4 * 60 = 144 frames.
    Step(static_cast<int>((half - 0.1f) * 60));
    EXPECT_FALSE(body->dissolving()) << "the first half of the wait shows the body";
    // Twelve frames are 0.2 seconds, enough to cross the halfway point: in the same example 156
    // frames, or 2.6 seconds.
    Step(12);
    EXPECT_TRUE(body->dissolving());
    EXPECT_FALSE(body->dissolvingIn()) << "halfway it fades out";
    EXPECT_TRUE(weapons->dissolving());
    EXPECT_FALSE(weapons->dissolvingIn());
    // While it fades the body must draw a copy, so the shared original is never altered.
    EXPECT_NE(bodyRenderer->sharedMaterial(), own);

    // Waits up to ten seconds and stops on the first frame the player is alive, so the checks
    // below see the dissolve in at its start.
    for (int frame = 0; frame < 600 && player->actorHealth->isDead; ++frame) Step();
    ASSERT_FALSE(player->actorHealth->isDead) << "respawned";
    EXPECT_TRUE(body->dissolvingIn()) << "back in";
    EXPECT_TRUE(weapons->dissolvingIn());
    for (int frame = 0; frame < 120 && body->dissolving(); ++frame) Step();
    // The same pointer as before the death: the copy must be swapped out again when the effect
    // ends.
    EXPECT_EQ(bodyRenderer->sharedMaterial(), own);
}

// The campaign's player carries the same effect as a match player, so what differs is that nothing
// starts it.
TEST_F(SceneEffectsInPlayTest, TheCampaignsPlayerNeverDissolves) {
    ASSERT_TRUE(StartFirstLevel());
    Player* player = LocalPlayer();
    ASSERT_NE(player->_playerDissolveEffect.get(), nullptr);
    // A few frames give a wrongly started dissolve the chance to show.
    Step(5);
    EXPECT_FALSE(player->_playerDissolveEffect->dissolving());
    // Copies are made when the effect runs, so an empty list also rules out a dissolve that had
    // already finished.
    EXPECT_TRUE(player->_playerDissolveEffect->GetMaterials().empty()) << "no copies were made";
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
    // Remembered before the damage, because death swaps the renderer's material at once.
    Engine::Material* original = body->sharedMaterial();

    ActorHealth* health = trooper->GetComponent<ActorHealth>();
    // One hit of 1000 is meant to kill outright, and the assertion below stops the test if it
    // doesn't. No frame is stepped before the checks, so the death itself must start the dissolve.
    health->InflictDamage(std::make_shared<DamageInfo>(nullptr, nullptr, 1000, Engine::Vector3(0), Engine::Vector3(0),
                                                       Engine::Vector3(0, 0, 1), false, false, 0));
    ASSERT_TRUE(health->isDead);
    EXPECT_TRUE(dissolve->dissolving());
    EXPECT_FALSE(dissolve->dissolvingIn()) << "death dissolves it out";
    EXPECT_NE(body->sharedMaterial(), original);

    // Sends only the restart message, without reloading the level or stepping a frame. The effect
    // must therefore undo a half-run dissolve inside its own handler.
    Engine::SceneObject::SendMessageToAll("OnRestartLevel");
    EXPECT_EQ(body->sharedMaterial(), original) << "a restart brings its own material back";
    EXPECT_FALSE(dissolve->dissolving());
}

// Follows the mutant look in both directions: it must blend fully in, then turn back when the
// player stops being the mutant.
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
    // Seventy frames are about 1.17 seconds, a little more than the blend needs. The exact
    // comparison with 1 also requires the value to stop there rather than run past it.
    Step(70);
    EXPECT_EQ(mutant->dissolveValue(), 1);
    player->SetIsMutant(false, false);
    // Only the change of direction is checked, straight after the call; the blend back out still
    // has frames to run.
    EXPECT_FALSE(mutant->dissolvingIn());
}

TEST_F(SceneEffectsInPlayTest, TheWarningStripesScrollThroughOneSharedCopy) {
    ASSERT_TRUE(StartFirstLevel());
    Engine::SceneObject* stripes = Engine::SceneObject::Find("WarningStripes");
    ASSERT_NE(stripes, nullptr);
    const UVAnimationEffect* effect = stripes->GetComponent<UVAnimationEffect>();
    ASSERT_NE(effect, nullptr);
    Engine::Material* copy = stripes->GetComponent<Engine::MeshRenderer>()->sharedMaterial();
    // The renderer must draw the effect's replacement, not the material it was built with, so
    // scrolling leaves the original's offsets alone.
    ASSERT_EQ(copy, effect->replacementMaterial());
    // The copy itself serves as the key here, while the elevator test below looks its record up by
    // the loaded asset.
    const auto* record = UVAnimationManager::instance()->GetAnimatedMaterial(copy);
    ASSERT_NE(record, nullptr);
    // A second swap that counted again would leave a reference over when the effect lets go, and
    // the copy would never be released.
    EXPECT_EQ(record->refCount, 1) << "one reference, though a scene load ran the swap again";
    const float before = copy->GetTextureOffset("_MainTex").x;
    Step(10);
    EXPECT_NE(copy->GetTextureOffset("_MainTex").x, before);
    // Both textures must move by the same offset, or the glow would slide away from the stripes it
    // belongs to.
    EXPECT_EQ(copy->GetTextureOffset("_Illum"), copy->GetTextureOffset("_MainTex"));
}

// The second level's elevator shaft scrolls while the ride in lasts and stands still after it, through the one
// animated copy its walls share.
TEST_F(SceneEffectsInPlayTest, TheElevatorShaftScrollsWhileTheRideInLasts) {
    GameSession::instance()->SetupSessionForSinglePlayer(GameSession::Difficulty::Medium);
    // Loads the level directly and steps by hand instead of waiting for play to begin, so the
    // frames of the ride itself are watched.
    Starter()->LoadLevel("E1M2");
    Engine::Material* shaft = nullptr;
    UVAnimationManager::AnimatedMaterial* record = nullptr;
    float fastest = 0;
    // Eight seconds of frames, long enough to take in the ride and the stop after it.
    for (int frame = 0; frame < 60 * 8; ++frame) {
        Step();
        // The manager may not exist in the first frames, and the lookup may still find nothing
        // once it does, so this is tried again each frame until there is a record.
        if (!record && UVAnimationManager::hasInstance()) {
            shaft = Engine::Resources::Load<Engine::Material>("Geometry/ElevatorShaft");
            record = UVAnimationManager::instance()->GetAnimatedMaterial(shaft);
        }
        // The speed is back at zero by the end of the loop, so the highest value seen is kept as
        // the proof that the shaft moved.
        if (record) fastest = std::max(fastest, record->frameOffset.y);
    }
    ASSERT_NE(record, nullptr) << "the shaft's walls are animated";
    EXPECT_EQ(record->animationType, UVAnimationManager::AnimationType::Scroll);
    EXPECT_FLOAT_EQ(fastest, 1) << "a texture length a second while the elevator moves";
    EXPECT_FLOAT_EQ(record->frameOffset.y, 0) << "still once it has arrived";
    // The offset stays wherever the scroll stopped and need not be zero; what counts is that
    // thirty more frames leave it unchanged.
    const Engine::Vector2 resting = record->material()->GetTextureOffset("_MainTex");
    Step(30);
    EXPECT_EQ(record->material()->GetTextureOffset("_MainTex"), resting);
    // The joined walls draw the animated copy.
    bool drawn = false;
    // Compares material pointers and skips disabled renderers, so walls that were hidden after
    // joining don't count as drawing the copy.
    for (const Engine::MeshRenderer* renderer : Engine::FindObjectsOfType<Engine::MeshRenderer>())
        drawn = drawn || (renderer->enabled() && renderer->sharedMaterial() == record->material());
    EXPECT_TRUE(drawn);
}

// Every level's power node is seen where it is hit: the panel draws a mesh the size of its collider, and the core a
// mesh of its own in a colour apart from the panel's, so a player told to shoot the node can find it.
TEST_F(SceneEffectsInPlayTest, EachLevelsPowerNodeDrawsWhereItIsHit) {
    // The traces add the level and part to each failure message, since the same checks run for
    // four levels and two parts.
    for (const char* level : {"E1M0", "E1M1", "E1M2", "E1M3"}) {
        SCOPED_TRACE(level);
        GameSession::instance()->SetupSessionForSinglePlayer(GameSession::Difficulty::Medium);
        Starter()->LoadLevel(level);
        ASSERT_TRUE(StepUntil(GameController::State::Playing, level));
        Engine::SceneObject* node = Engine::SceneObject::Find("EndSwitch");
        ASSERT_NE(node, nullptr);
        // Filled in loop order, panel first and core second, for the comparison after both parts
        // are done.
        const Engine::Material* colours[2] = {};
        int index = 0;
        for (const char* part : {"Panel", "Core"}) {
            SCOPED_TRACE(part);
            Engine::Transform* child = node->transform()->Find(part);
            ASSERT_NE(child, nullptr);
            const auto* filter = child->sceneObject()->GetComponent<Engine::MeshFilter>();
            const auto* renderer = child->sceneObject()->GetComponent<Engine::MeshRenderer>();
            ASSERT_NE(filter, nullptr) << "no mesh: the part draws nothing";
            ASSERT_NE(filter->sharedMesh(), nullptr);
            EXPECT_FALSE(filter->sharedMesh()->triangles.empty());
            ASSERT_NE(renderer, nullptr);
            EXPECT_TRUE(renderer->enabled());
            colours[index++] = renderer->sharedMaterial();
            // Ends the test on a missing material, before the colours are read through the stored
            // pointers below.
            ASSERT_NE(renderer->sharedMaterial(), nullptr);
            // A part without a box collider skips the size check but still has to pass the mesh
            // and material ones.
            if (const auto* box = child->sceneObject()->GetComponent<Engine::BoxCollider>()) {
                // The bounds start inside out, so the first vertex replaces both of them. A mesh
                // without vertices would leave a hugely negative size and fail.
                Engine::Vector3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
                for (const Engine::Vector3& v : filter->sharedMesh()->vertices) {
                    low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
                    high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
                }
                // Compares sizes only, in the part's own space: vertices from -0.5 to 0.5 match a
                // box of size 1, wherever the box is centred.
                EXPECT_NEAR(high.x - low.x, box->size().x, 1e-4);
                EXPECT_NEAR(high.y - low.y, box->size().y, 1e-4);
                EXPECT_NEAR(high.z - low.z, box->size().z, 1e-4);
            }
        }
        // Compares the colours rather than the pointers, so two separate materials of the same
        // colour still fail.
        EXPECT_NE(colours[0]->color(), colours[1]->color()) << "the core stands out from its panel";
    }
}

}  // namespace
