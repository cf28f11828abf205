// The weapon holder: the player template armed and firing from its controls, equipping copies under the shoot point,
// the no-op switches, the holster-and-draw, the best weapon after an empty one, the weapon layers and camera, the
// copy's external muzzle, the "pickup" clip lock and the weapon index of the sync record.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CombatFixture.h"
#include "audio/MultiAudioManager.h"
#include "audio/MultiAudioSource.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLog.h"
#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/rendering/Camera.h"
#include "game/GameSession.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/PlayerBot.h"
#include "player/ActorHealth.h"
#include "hud/HUD.h"
#include "player/CameraController.h"
#include "player/Pickup.h"
#include "player/PlayerControls.h"
#include "player/PlayerInfo.h"
#include "player/PlayerMovement.h"
#include "player/PlayerTypes.h"
#include "player/PlayerWeapon.h"

using Engine::SceneObject;
using Engine::Vector3;
using Testing::CombatFixture;
using Testing::Target;

namespace {

// Gives the clip player of its object the listed clips when it wakes: a copied clip player carries only its default
// clip, so a model template's copies get their clips from this.
class ModelClipSet : public Engine::Behaviour {
public:
    // One list serves the copies of every model template, and it holds bare pointers to clips
    // owned by the fixture's `animationClips`. It must be emptied before those owners change,
    // which is why `SetUp` clears it for each test.
    static inline std::vector<Engine::AnimationClip*> clips;

    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<ModelClipSet, Engine::Behaviour>("ModelClipSet");
        return info;
    }

protected:
    // Adds each listed clip under its own name, which is the name the tests later pass to
    // `IsPlaying`. An object without a clip player is left alone. The list is read at this moment,
    // so a clip pushed after a copy has woken does not reach that copy.
    void Awake() override {
        if (auto* animation = GetComponent<Engine::Animation>())
            for (Engine::AnimationClip* clip : clips)
                animation->AddClip(clip, clip->name());
    }
};

// Plain pointers into one player built by `MakeRig`, owning nothing. Once a test destroys the
// player's object the rig must not be used again, so tests that loop build a new one for each
// case.
struct Rig {
    Player* player = nullptr;
    PlayerWeapon* holder = nullptr;
    PlayerInventory* inventory = nullptr;
    PlayerBot* bot = nullptr;
    Engine::Camera* weaponCamera = nullptr;
    Engine::Transform* holsterPoint = nullptr;
    Engine::Transform* modelRoot = nullptr;

    // Gives the inventory's entry, which is a different object from the copy in the player's hand.
    // Ammunition is counted on the entry, while the trigger, charge and fire callback are set on
    // `holder->currentWeapon()`.
    Weapon* Entry(int index) const { return inventory->GetWeaponFromIndex(index); }
    // The count is set after the unlock, so the number passed is the one that stands. `Give(1, 0)`
    // leaves the shotgun unlocked but empty, which separates a refusal for lack of ammunition from
    // one for a locked weapon.
    void Give(int index, int ammo) const {
        inventory->UnlockWeapon(Entry(index));
        inventory->SetAmmoCount(Entry(index), ammo);
    }
};

// A test builds a player with `MakeRig`, lets the first draw end with `FinishSwitch`, then drives
// the trigger through the bot and advances frames with `Step` before checking the holder. The
// fixture owns the audio and animation clips that the players and models point to, so they last as
// long as the test does.
class PlayerWeaponTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        // The types are registered before any test loads "Players/Player" from its scene file or
        // adds these components to an object.
        RegisterPlayerTypes();
        Engine::RegisterType<ModelClipSet>();
        // The list is static and outlives the fixture, so it would otherwise still point at clips
        // freed with the previous test.
        ModelClipSet::clips.clear();
        Engine::SceneObject::Create("Audio")->AddComponent<MultiAudioManager>();
        // Three steps up from this source file lead to the project's root:
        // `tests/player/PlayerWeaponTest.cpp` gives `tests/player`, then `tests`, then the folder
        // that holds `assets`. This makes the templates load whatever the working directory is, as
        // long as `__FILE__` is a usable path.
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets");
    }

    // A weapon template firing single rays at the World and Monster layers.
    Weapon* WeaponTemplate(const std::string& name, int index, SceneObject* model = nullptr) {
        // The index passed must be the template's place in the list given to `MakeRig`, because
        // tests look weapons up by that place and compare it with the index carried in hits and
        // sync records. Without a model the weapon has no first-person view, and its shots start
        // at the external muzzle.
        Weapon* weapon = SceneObject::CreateTemplate(name)->AddComponent<Weapon>();
        weapon->_type = Weapon::WeaponType::Raycast;
        weapon->_triggerType = Weapon::TriggerType::SingleShot;
        weapon->_raycastLayers = LayerPresets::WorldMask() | LayerPresets::MonsterMask();
        // Equal bounds leave 10 as the one possible damage, so nothing depends on a random roll.
        weapon->_minDamage = weapon->_maxDamage = 10;
        weapon->_rateOfFire = 0.05f;
        weapon->_weaponIndex = index;
        weapon->maxAmmo = 30;
        weapon->weaponModelTemplate = model;
        return weapon;
    }

    // The position is set after parenting and is in the parent's space. With the eye at (0, 1.6,
    // 0), a holster at (0.2, -0.8, 0.1) ends up at (0.2, 0.8, 0.1) from the player's origin.
    static SceneObject* Child(SceneObject* parent, const std::string& name, Vector3 localPosition = {0, 0, 0}) {
        SceneObject* child = SceneObject::Create(name);
        child->transform()->SetParent(parent->transform(), false);
        child->transform()->localPosition(localPosition);
        return child;
    }

    // A whole player driven by a bot brain, holding the three templates "Pistol", "Shotgun" and "Rifle"; `local`
    // gives it local player `localIndex`'s record before it wakes, `clone` makes it another peer's copy.
    Rig MakeRig(bool withRecord = true, int localIndex = 0, std::vector<Weapon*> templates = {}, bool local = true) {
        if (templates.empty())
            templates = {WeaponTemplate("Pistol", 0), WeaponTemplate("Shotgun", 1), WeaponTemplate("Rifle", 2)};
        Rig rig;
        SceneObject* object = SceneObject::Create("Player");
        // The object stays inactive while it is put together, so no component wakes before its
        // references, starting weapon and record are set. Activating it earlier would let the
        // holder wake without them.
        object->SetActive(false);
        object->layer(LayerPresets::Player());
        rig.player = object->AddComponent<Player>();
        rig.player->actorHealth = object->AddComponent<ActorHealth>();
        object->AddComponent<Actor>();
        rig.inventory = object->AddComponent<PlayerInventory>();
        rig.player->inventory = rig.inventory;
        for (Weapon* weapon : templates)
            rig.inventory->selectableWeapons.emplace_back(weapon);
        // The bot stands in for a human's input: tests set its `isTriggerPulled`, and the pull
        // travels through the controls and the holder to the held weapon, so the whole path is
        // exercised.
        rig.bot = object->AddComponent<PlayerBot>();
        object->AddComponent<PlayerControls>();
        object->AddComponent<PlayerMovement>();
        object->AddComponent<MultiAudioSource>();
        SceneObject* eye = Child(object, "Eye", {0, 1.6f, 0});
        rig.holder = object->AddComponent<PlayerWeapon>();
        rig.holder->_shootPosition = Child(eye, "ShootPosition")->transform();
        rig.modelRoot = Child(eye, "WeaponModelRoot", {0.2f, -0.2f, 0.3f})->transform();
        rig.holder->_weaponModelRoot = rig.modelRoot;
        rig.holsterPoint = Child(eye, "Holster", {0.2f, -0.8f, 0.1f})->transform();
        rig.holder->_weaponHolsterPosition = rig.holsterPoint;
        rig.holder->externalMuzzlePosition = Child(eye, "ExternalMuzzle", {0.3f, -0.3f, 0.6f})->transform();
        SceneObject* cameraObject = Child(eye, "WeaponCamera");
        rig.weaponCamera = cameraObject->AddComponent<Engine::Camera>();
        // The depth of 1 lies between the two player camera depths, 0 and 2, that the viewport
        // test uses, so that test sees the weapon camera both above and below the player's.
        rig.weaponCamera->depth = 1;
        rig.holder->_weaponCamera = rig.weaponCamera;
        // The first template is the one in hand when the player wakes, so the default rig starts
        // with the pistol at index 0.
        rig.holder->_startingWeapon = templates.front();
        // `HolsterSounds` finds this clip in the log by its name, so the two strings must stay the
        // same.
        audioClips.push_back(std::make_unique<Engine::AudioClip>("Holster", 0.3f));
        rig.holder->_weaponHolsterSound = audioClips.back().get();
        // The record decides whether there is a first-person view. With none, or with one whose
        // `isLocal` is false, the holder makes no model and switches its weapon camera off.
        if (withRecord) {
            auto record = std::make_shared<PlayerInfo>();
            record->isLocal = local;
            record->localPlayerIndex = localIndex;
            record->player = rig.player;
            record->playerObject = object;
            rig.player->playerInfo = record;
        }
        // Everything wakes here, inside the call, so the caller already finds the starting weapon
        // in hand without running a frame. The draw may still be in progress, which is why most
        // tests call `FinishSwitch` next.
        object->SetActive(true);
        return rig;
    }

    // A first-person model template with a clip player holding the named clips and a child mesh on `childLayer`.
    SceneObject* ModelTemplate(std::vector<std::string> clips, float clipLength = 0.5f, int childLayer = 0) {
        SceneObject* model = SceneObject::CreateTemplate("Model");
        model->AddComponent<WeaponModel>();
        auto* animation = model->AddComponent<Engine::Animation>();
        // No clip starts by itself, so whatever a test finds playing was started by the weapon
        // code.
        animation->playAutomatically = false;
        for (const std::string& name : clips) {
            animationClips.push_back(std::make_unique<Engine::AnimationClip>(name, clipLength));
            // The names add up over all calls in one test. A test that builds a second model
            // template with the same names has to clear the list first, or its copies receive the
            // earlier clips as well.
            ModelClipSet::clips.push_back(animationClips.back().get());
        }
        model->AddComponent<ModelClipSet>();
        SceneObject* mesh = SceneObject::Create("Mesh");
        mesh->transform()->SetParent(model->transform(), false);
        mesh->layer(childLayer);
        // The sight is given no layer of its own, unlike the mesh, so the layer test can compare a
        // child that takes the weapon layer with one that keeps its own.
        SceneObject* sight = SceneObject::Create("Sight");
        sight->transform()->SetParent(model->transform(), false);
        return model;
    }

    // The clips are held through pointers so that their addresses stay the same when the vectors
    // grow, since components and `ModelClipSet::clips` keep those addresses.
    std::vector<std::unique_ptr<Engine::AudioClip>> audioClips;
    std::vector<std::unique_ptr<Engine::AnimationClip>> animationClips;

    // Frames until the holster-and-draw is over (at most two seconds).
    void FinishSwitch(const Rig& rig) {
        // The limit keeps a switch that does not end from hanging the run. Reaching it reports
        // nothing, so the checks that follow have to notice. When no switch is under way the call
        // returns without running a frame.
        for (int frame = 0; frame < 120 && rig.holder->isSwitching(); ++frame)
            Step();
    }
    // Counts over the shared log since it was last cleared, so a test that needs a count from a
    // certain point must clear the log there.
    static int HolsterSounds() {
        int count = 0;
        for (const auto& entry : Engine::AudioLog::entries())
            if (entry.clip == "Holster") ++count;
        return count;
    }
};

TEST_F(PlayerWeaponTest, ASpawnedPlayerFromTheTemplateHoldsARealWeaponAndShootsWhatItsBrainAims) {
    SceneObject* playerTemplate = Engine::SceneFile::LoadTemplate("Players/Player");
    ASSERT_NE(playerTemplate, nullptr);
    Box("Floor", {0, -0.5f, 0}, {50, 1, 50}, LayerPresets::World());
    SceneObject* object = Engine::Instantiate(playerTemplate, Vector3{0, 0, 0}, Engine::QuaternionIdentity);
    PlayerBot* bot = object->AddComponent<PlayerBot>();
    auto record = std::make_shared<PlayerInfo>();
    record->isLocal = true;
    record->playerObject = object;
    // The record reaches the player only through this message, as it would on a spawn. The bot has
    // to be on the object before it, and the holder's weapon is checked right after it without a
    // frame in between.
    object->SendMessage("OnObjectSpawned", record, Engine::SendMessageOptions::DontRequireReceiver);
    const Player* player = object->GetComponent<Player>();
    const PlayerWeapon* holder = object->GetComponent<PlayerWeapon>();
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->currentWeapon(), nullptr);
    EXPECT_EQ(player->currentWeapon.get(), holder->currentWeapon()) << "the player reads the holder's weapon";
    EXPECT_EQ(holder->currentWeapon()->sceneObject()->name(), "Pistol");
    EXPECT_EQ(player->inventory->GetWeaponIndex(holder->currentWeapon()), 0);
    EXPECT_EQ(player->inventory->selectableWeapons.size(), 4u);
    // Read before any shot, so the final count of `full - 1` shows that one frame of trigger cost
    // exactly one round.
    const int full = holder->currentWeapon()->adjustedMaxAmmo();
    EXPECT_EQ(holder->currentWeapon()->GetAmmoCount(), full) << "the starting weapon is filled";

    const Target target = MakeTarget({0, 1.6f, 8});
    Step(60);  // the draw and the first-activation lock
    bot->isTriggerPulled = true;
    Step();
    bot->isTriggerPulled = false;
    Step();
    ASSERT_FALSE(target.recorder->hits.empty()) << "the brain's trigger reached the held weapon";
    EXPECT_EQ(target.recorder->hits[0].attackingActor.get(), object->GetComponent<Actor>());
    EXPECT_EQ(target.recorder->hits[0].weaponIndex, 0);
    EXPECT_EQ(player->inventory->GetAmmoCount(player->inventory->GetWeaponFromIndex(0)), full - 1)
        << "the held copy spends the inventory's count";
}

// Two players are made from one template and a value is written into the first one's shotgun. If
// the entries were shared, the second would read 7 instead of 0. The entries also stay inactive
// under their owner, since only the copies equipped from them are meant to run.
TEST_F(PlayerWeaponTest, EachPlayerFromTheTemplateKeepsItsOwnWeaponStateAndTheEntriesNeverWake) {
    SceneObject* playerTemplate = Engine::SceneFile::LoadTemplate("Players/Player");
    ASSERT_NE(playerTemplate, nullptr);
    const PlayerInventory* first = Engine::Instantiate(playerTemplate)->GetComponent<PlayerInventory>();
    const PlayerInventory* second = Engine::Instantiate(playerTemplate)->GetComponent<PlayerInventory>();
    Weapon* shotgun = first->GetWeaponFromIndex(1);
    ASSERT_NE(shotgun, nullptr);
    EXPECT_NE(shotgun, second->GetWeaponFromIndex(1));
    EXPECT_FALSE(shotgun->sceneObject()->isTemplate());
    EXPECT_EQ(shotgun->sceneObject()->name(), "Shotgun");
    EXPECT_EQ(shotgun->transform()->root(), first->transform()) << "the entry is the player's own";
    EXPECT_FALSE(shotgun->sceneObject()->activeInHierarchy());
    first->GetWeaponFromIndex(1)->ammoCount = 7;
    EXPECT_EQ(second->GetWeaponFromIndex(1)->ammoCount, 0);
    EXPECT_EQ(shotgun->_shotCount, 12) << "the template's own values";
}

TEST_F(PlayerWeaponTest, SwitchingToTheHeldWeaponOrOneWithoutAmmunitionDoesNothing) {
    const Rig rig = MakeRig();
    FinishSwitch(rig);
    Weapon* held = rig.holder->currentWeapon();
    ASSERT_NE(held, nullptr);
    rig.Give(1, 0);
    struct Case {
        const char* what;
        Weapon* weapon;
    };
    // The held weapon can be named in two ways, by its entry and by the copy in hand, which are
    // different objects. Both have to count as already held, or asking for the same weapon would
    // start a needless holster.
    const Case cases[] = {
        {"the held weapon's template", rig.Entry(0)},
        {"the held copy itself", held},
        {"a weapon without ammunition", rig.Entry(1)},
        {"no weapon", nullptr},
    };
    for (const Case& c : cases) {
        rig.holder->SwitchToWeapon(c.weapon);
        EXPECT_FALSE(rig.holder->isSwitching()) << c.what;
        EXPECT_EQ(rig.holder->currentWeapon(), held) << c.what;
    }
    // A frame is run before counting, as in the test of a real switch, so a sound started by the
    // next update would be caught too.
    Step();
    EXPECT_EQ(HolsterSounds(), 0);
}

// Follows one switch through its stages: the trigger is released and the target recorded during
// the call, the old copy stays in hand while the model root sinks, and then the new copy replaces
// it. Code that reads `currentWeapon()` in the middle of a switch therefore still gets the old
// weapon, and `selectedWeapon()` the coming one.
TEST_F(PlayerWeaponTest, ASwitchHolstersReleasesTheOldTriggerAndDrawsTheNewWeapon) {
    const Rig rig = MakeRig();
    FinishSwitch(rig);
    rig.Give(2, 10);
    Weapon* old = rig.holder->currentWeapon();
    // The reference turns empty when the copy is destroyed. The bare pointer `old` does not, so it
    // must not be read after the switch is over.
    const Engine::Ref<Weapon> oldRef(old);
    // Set on the weapon itself and checked before any frame runs, so only `SwitchToWeapon` can
    // have released it.
    old->isTriggerPulled = true;
    rig.holder->SwitchToWeapon(rig.Entry(2));
    EXPECT_FALSE(old->isTriggerPulled);
    EXPECT_EQ(rig.holder->selectedWeapon(), rig.Entry(2));
    EXPECT_EQ(rig.holder->currentWeapon(), old) << "held until the holster pose is reached";
    Step();
    EXPECT_EQ(HolsterSounds(), 1);
    Step(3);
    // The root starts at (0.2, -0.2, 0.3) and the holster is at (0.2, -0.8, 0.1), a distance of
    // about 0.63. After four frames it has to be less than that, which checks the direction of the
    // movement without fixing its speed.
    EXPECT_LT(Engine::Distance(rig.modelRoot->localPosition(), rig.holsterPoint->localPosition()),
              Engine::Distance(Vector3{0.2f, -0.2f, 0.3f}, rig.holsterPoint->localPosition()))
        << "the model root moves toward the holster";
    FinishSwitch(rig);
    const Weapon* drawn = rig.holder->currentWeapon();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->sceneObject()->name(), "Rifle");
    EXPECT_EQ(drawn->transform()->parent(), rig.holder->_shootPosition.get());
    EXPECT_EQ(rig.player->currentWeapon.get(), drawn);
    EXPECT_EQ(rig.inventory->GetWeaponIndex(drawn), 2);
    Step();
    EXPECT_TRUE(!oldRef) << "the old copy is gone";
}

TEST_F(PlayerWeaponTest, TheShotThatEmptiesAWeaponSwitchesToTheBestOneWithAmmunition) {
    struct Case {
        const char* what;
        int shotgunAmmo, rifleAmmo;
        bool rifleUnlocked;
        const char* expected;  // the weapon in hand afterwards
    };
    const Case cases[] = {
        {"the highest index with ammunition", 5, 5, true, "Rifle"},
        {"a locked weapon is skipped", 5, 5, false, "Shotgun"},
        {"nothing else has ammunition: the empty pistol stays", 0, 0, true, "Pistol"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rig rig = MakeRig();
        FinishSwitch(rig);
        rig.Give(1, c.shotgunAmmo);
        if (c.rifleUnlocked) rig.Give(2, c.rifleAmmo);
        // One round is left in the pistol, so the next shot is the one that empties it and
        // triggers the search for a better weapon.
        rig.inventory->SetAmmoCount(rig.Entry(0), 1);
        // These frames let the new weapon's first-activation lock run out. Without them the single
        // frame of trigger below could pass without a shot.
        Step(15);
        rig.bot->isTriggerPulled = true;
        Step();
        rig.bot->isTriggerPulled = false;
        EXPECT_EQ(rig.inventory->GetAmmoCount(rig.Entry(0)), 0);
        FinishSwitch(rig);
        ASSERT_NE(rig.holder->currentWeapon(), nullptr);
        EXPECT_EQ(rig.holder->currentWeapon()->sceneObject()->name(), c.expected);
        // The old player is switched off at once, then destroyed and given a frame to go, so it
        // cannot act beside the rig of the next case.
        rig.player->sceneObject()->SetActive(false);
        Engine::Object::Destroy(rig.player->sceneObject());
        Step();
    }
}

TEST_F(PlayerWeaponTest, TheModelGoesOnThePlayersWeaponLayerSeenOnlyByItsWeaponCamera) {
    const int otherLayer = LayerPresets::Prop();
    SceneObject* model = ModelTemplate({"pickup"}, 0.5f, otherLayer);
    const Rig rig = MakeRig(true, 1, {WeaponTemplate("Pistol", 0, model)});
    // Player indices count from 0 and the layer names from 1, so local player 1 uses
    // "Player2Weapon". Index 4 has no layer and gives -1, which must not be used as a shift.
    const int layer = Engine::Layers::NameToLayer("Player2Weapon");
    ASSERT_EQ(PlayerWeapon::WeaponLayer(1), layer);
    EXPECT_EQ(PlayerWeapon::WeaponLayer(4), -1);
    const WeaponModel* made = rig.holder->currentWeaponModel();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(rig.holder->currentWeapon()->weaponModel.get(), made);
    EXPECT_EQ(made->transform()->parent(), rig.modelRoot);
    EXPECT_EQ(made->sceneObject()->layer(), layer);
    for (Engine::Transform* child : made->transform()->children()) {
        // The mesh was put on a layer of its own and keeps it, while the sight, left without one,
        // moves to the weapon layer together with the model's root.
        const int expected = child->sceneObject()->name() == "Mesh" ? otherLayer : layer;
        EXPECT_EQ(child->sceneObject()->layer(), expected) << child->sceneObject()->name();
    }
    // The mask has a single bit, so this camera draws nothing but its player's weapon layer. A
    // layer of 10, for example, would give 1024.
    EXPECT_EQ(rig.weaponCamera->cullingMask, 1u << layer);
    EXPECT_FALSE(rig.weaponCamera->useOcclusionCulling);
    EXPECT_TRUE(rig.weaponCamera->sceneObject()->activeInHierarchy());
}

TEST_F(PlayerWeaponTest, APlayerWithoutARecordOrACopyGetsNoModelAndItsCameraStaysOff) {
    // The weapon does have a model template, so the missing model below can only come from the
    // missing record.
    SceneObject* model = ModelTemplate({});
    const Rig rig = MakeRig(false, 0, {WeaponTemplate("Pistol", 0, model)});
    ASSERT_NE(rig.holder->currentWeapon(), nullptr);
    EXPECT_EQ(rig.holder->currentWeaponModel(), nullptr);
    EXPECT_FALSE(rig.weaponCamera->sceneObject()->activeSelf()) << "switched off when the holder wakes";
}

// A bot's record is not local: a weapon camera of its own would draw its weapon over the screen of the player whose
// index it takes.
TEST_F(PlayerWeaponTest, ABotsWeaponHasNoFirstPersonModelAndItsCameraStaysOff) {
    SceneObject* model = ModelTemplate({"pickup"});
    const Rig rig = MakeRig(true, 1, {WeaponTemplate("Pistol", 0, model)}, false);
    ASSERT_NE(rig.holder->currentWeapon(), nullptr);
    EXPECT_EQ(rig.holder->currentWeaponModel(), nullptr);
    EXPECT_FALSE(rig.weaponCamera->sceneObject()->activeSelf());
}

TEST_F(PlayerWeaponTest, WithoutAModelTheShotLeavesFromTheExternalMuzzle) {
    const Rig rig = MakeRig(false);
    Weapon* weapon = rig.holder->currentWeapon();
    ASSERT_NE(weapon, nullptr);
    Vector3 position, vector;
    weapon->GetShotPositionAndVector(position, vector, 0);
    // With the player at the origin the muzzle is at the eye's (0, 1.6, 0) plus (0.3, -0.3, 0.6),
    // which is (0.3, 1.3, 0.6). That differs from the shoot point at the eye itself, so the check
    // tells the two apart.
    const Vector3 muzzle = rig.holder->externalMuzzlePosition->position();
    EXPECT_NEAR(Engine::Distance(position, muzzle), 0, 1e-4f);
}

TEST_F(PlayerWeaponTest, NoShotLeavesWhileTheModelsPickupClipPlays) {
    SceneObject* model = ModelTemplate({"pickup", "Idle"}, 1.0f);
    const Rig rig = MakeRig(true, 0, {WeaponTemplate("Pistol", 0, model)});
    FinishSwitch(rig);
    int shots = 0;
    rig.holder->currentWeapon()->onWeaponFire = [&shots] { ++shots; };
    const Engine::Animation* clips = rig.holder->currentWeaponModel()->GetComponent<Engine::Animation>();
    ASSERT_TRUE(clips->IsPlaying("pickup"));
    rig.bot->isTriggerPulled = true;
    Step(20);  // past the first-activation lock, still inside the one-second clip
    EXPECT_EQ(shots, 0);
    // The brain is pulling, yet the weapon's own trigger stays up: the holder withholds the pull
    // during the clip, so no shot is waiting when the clip ends.
    EXPECT_FALSE(rig.holder->currentWeapon()->isTriggerPulled);
    // Released before the clip ends, so the shot counted at the end comes from a fresh pull.
    // Together the 20 and 60 frames outlast the one-second clip.
    rig.bot->isTriggerPulled = false;
    Step(60);
    ASSERT_FALSE(clips->IsPlaying("pickup"));
    rig.bot->isTriggerPulled = true;
    Step();
    EXPECT_EQ(shots, 1);
}

TEST_F(PlayerWeaponTest, TheSyncRecordCarriesTheHeldIndexAndAReaderEquipsWhatItReceives) {
    const Rig rig = MakeRig(false);
    rig.Give(2, 10);
    MultiplayerBuffer writer;
    rig.holder->SerializeMultiplayerView(writer);
    MultiplayerBuffer sameIndex(writer.data());
    // A buffer made from received bytes has to be switched to reading first. The same
    // `SerializeMultiplayerView` call both writes and reads, and the mode decides which.
    sameIndex.mode(MultiplayerBuffer::SerializeMode::Reading);
    const Weapon* before = rig.holder->currentWeapon();
    rig.holder->SerializeMultiplayerView(sameIndex);
    EXPECT_EQ(rig.holder->currentWeapon(), before) << "the same index is not equipped again";

    struct Case {
        std::int32_t received;
        const char* expected;  // none for no weapon
    };
    // Index 1 is equipped although this test never unlocks the shotgun or gives it ammunition, so
    // a reader follows the sender without the checks of `SwitchToWeapon`. An index outside the
    // inventory, here 9 or -1, leaves the player with no weapon.
    const Case cases[] = {{2, "Rifle"}, {1, "Shotgun"}, {9, nullptr}, {-1, nullptr}};
    for (const Case& c : cases) {
        MultiplayerBuffer peer;
        std::int32_t value = c.received;
        peer.Serialize(value);
        MultiplayerBuffer reader(peer.data());
        reader.mode(MultiplayerBuffer::SerializeMode::Reading);
        // Each case starts from the pistol, so a result of no weapon shows that the held one was
        // really taken away and not that the hand was empty already.
        rig.holder->EquipWeapon(rig.Entry(0));
        rig.holder->SerializeMultiplayerView(reader);
        const Weapon* held = rig.holder->currentWeapon();
        if (c.expected) {
            ASSERT_NE(held, nullptr) << c.received;
            EXPECT_EQ(held->sceneObject()->name(), c.expected);
        } else {
            EXPECT_EQ(held, nullptr) << c.received;
        }
    }
}

TEST_F(PlayerWeaponTest, ADeadPlayersWeaponLetsGoOfTheTriggerAndHidesItsModel) {
    SceneObject* model = ModelTemplate({});
    const Rig rig = MakeRig(true, 0, {WeaponTemplate("Pistol", 0, model)});
    FinishSwitch(rig);
    // The brain keeps pulling for the rest of the test, so the release seen after death comes from
    // the holder and not from the input.
    rig.bot->isTriggerPulled = true;
    Step();
    EXPECT_TRUE(rig.holder->currentWeapon()->isTriggerPulled);
    rig.player->actorHealth->isDead = true;
    Step();
    EXPECT_FALSE(rig.holder->currentWeapon()->isTriggerPulled);
    EXPECT_FALSE(rig.holder->currentWeaponModel()->sceneObject()->activeSelf());
    rig.player->actorHealth->isDead = false;
    Step();
    EXPECT_TRUE(rig.holder->currentWeaponModel()->sceneObject()->activeSelf());
    // The revival hides the model during the message itself, and the next update shows it again
    // because the player is alive, so each state is checked on its own side of a `Step`.
    rig.player->sceneObject()->SendMessage("OnRevived");
    EXPECT_FALSE(rig.holder->currentWeaponModel()->sceneObject()->activeSelf()) << "hidden by the revival";
    Step();
    EXPECT_TRUE(rig.holder->currentWeaponModel()->sceneObject()->activeSelf()) << "and shown by the next update";
}

TEST_F(PlayerWeaponTest, TheNextWeaponIsCountedFromTheOneBeingSwitchedTo) {
    const Rig rig = MakeRig();
    FinishSwitch(rig);
    rig.Give(1, 5);
    rig.Give(2, 5);
    EXPECT_EQ(rig.inventory->GetNextWeapon(), rig.Entry(1));
    // No frame runs after this call, so the pistol is still in hand. Counted from the pistol, the
    // next weapon would be the shotgun again, and the previous would not be the pistol itself.
    rig.holder->SwitchToWeapon(rig.Entry(1));
    EXPECT_EQ(rig.inventory->GetNextWeapon(), rig.Entry(2)) << "from the shotgun on its way, not the pistol in hand";
    EXPECT_EQ(rig.inventory->GetPreviousWeapon(), rig.Entry(0));
}

TEST_F(PlayerWeaponTest, AnInstakillMatchPlaysShootEndForEachShotAndOthersPlayShoot) {
    for (const bool instakill : {false, true}) {
        SCOPED_TRACE(instakill ? "insta-kill match" : "campaign");
        SceneObject* sessionObject = nullptr;
        if (instakill) {
            sessionObject = SceneObject::Create("Session");
            auto* session = sessionObject->AddComponent<GameSession>();
            session->gameMode = GameSession::GameMode::Multiplayer;
            session->multiplayerMode = GameSession::MultiplayerMode::Instakill;
        }
        SceneObject* model = ModelTemplate({"Shoot", "ShootEnd", "Idle"}, 0.5f);
        const Rig rig = MakeRig(true, 0, {WeaponTemplate("Pistol", 0, model)});
        FinishSwitch(rig);
        Step(15);
        rig.bot->isTriggerPulled = true;
        Step();
        rig.bot->isTriggerPulled = false;
        const Engine::Animation* clips = rig.holder->currentWeaponModel()->GetComponent<Engine::Animation>();
        // Checked in the frame of the shot, where the two kinds of match differ. Six frames later
        // both play "ShootEnd", so a later check could not tell them apart.
        EXPECT_EQ(clips->IsPlaying("ShootEnd"), instakill);
        EXPECT_EQ(clips->IsPlaying("Shoot"), !instakill);
        Step(6);  // the cooldown is over and the trigger released: a campaign shot ends in its recoil clip
        EXPECT_EQ(clips->IsPlaying("ShootEnd"), true);
        rig.player->sceneObject()->SetActive(false);
        Engine::Object::Destroy(rig.player->sceneObject());
        if (sessionObject) Engine::Object::DestroyImmediate(sessionObject);
        // The second pass builds its own model with the same three clip names, so the first pass's
        // clips must leave the list before that.
        ModelClipSet::clips.clear();
        Step();
    }
}

TEST_F(PlayerWeaponTest, AChargeShotShakesTheScreenByHowFullTheChargeWas) {
    Weapon* charger = WeaponTemplate("Charger", 0);
    charger->_triggerType = Weapon::TriggerType::Charge;
    charger->_minCharge = 0.1f;
    charger->_maxCharge = 0.6f;
    charger->_chargeAmmoConsumptionRate = 1;
    charger->cameraShakeIntensity = 2;
    charger->cameraShakeLength = 1;
    const Rig rig = MakeRig(true, 0, {charger});
    FinishSwitch(rig);
    Step(15);
    rig.bot->isTriggerPulled = true;  // a tap: the charge runs on just past its minimum, then fires
    Step();
    rig.bot->isTriggerPulled = false;
    Step(10);
    ASSERT_FALSE(rig.holder->currentWeapon()->isCharging);
    // The weapon's intensity is 2, so a value below 0.1 means less than 5% of a full shake.
    EXPECT_LT(rig.player->shakeIntensity(), 0.1f) << "a charge barely past its minimum hardly shakes";
    // The first shake has a length of 1, and these 60 frames let it fade so that it cannot add to
    // the full charge measured next.
    Step(60);
    rig.bot->isTriggerPulled = true;
    Step(60);  // well past full
    ASSERT_TRUE(rig.holder->currentWeapon()->isCharged);
    rig.bot->isTriggerPulled = false;
    Step(2);
    EXPECT_NEAR(rig.player->shakeIntensity(), 2, 1e-4f) << "a full charge shakes at the weapon's intensity";
}

TEST_F(PlayerWeaponTest, PickingUpABetterWeaponDrawsItUnlessTheHeldOneIsChargingOrAsGood) {
    struct Case {
        const char* what;
        int held;        // inventory index in hand
        int picked;      // inventory index of the pickup's weapon
        bool charging;
        const char* drawn;  // the weapon switched to, or none
    };
    const Case cases[] = {
        {"a higher index", 0, 2, false, "Rifle"},
        {"a lower index", 2, 1, false, nullptr},
        {"the held one's own", 1, 1, false, nullptr},
        {"while charging", 0, 2, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::AudioLog::Clear();
        std::vector<Weapon*> templates = {WeaponTemplate("Pistol", 0), WeaponTemplate("Shotgun", 1),
                                          WeaponTemplate("Rifle", 2)};
        audioClips.push_back(std::make_unique<Engine::AudioClip>("Draw", 0.2f));
        // The sound is set on the template before `MakeRig` uses it, so the weapons made from it
        // carry it too.
        templates[static_cast<std::size_t>(c.picked)]->weaponDrawSound = audioClips.back().get();
        const Rig rig = MakeRig(true, 0, templates);
        rig.Give(c.held, 5);
        rig.holder->EquipWeapon(rig.Entry(c.held));
        FinishSwitch(rig);
        // Arming the player may log sounds of its own. In the case with index 1 both held and
        // picked, the weapon just equipped is the very one with the "Draw" clip, so the log is
        // emptied before the pickup.
        Engine::AudioLog::Clear();
        // Set by hand and followed by the pickup with no frame in between, so the weapon's own
        // update has no chance to change it.
        rig.holder->currentWeapon()->isCharging = c.charging;
        SceneObject* object = SceneObject::Create("Pickup");
        auto* pickup = object->AddComponent<Pickup>();
        pickup->_rewardType = Pickup::RewardType::Weapon;
        pickup->_rewardedWeapon = templates[static_cast<std::size_t>(c.picked)];
        pickup->OnPickedUp(rig.player);
        if (c.drawn) {
            ASSERT_TRUE(rig.holder->isSwitching());
            EXPECT_EQ(rig.holder->selectedWeapon()->sceneObject()->name(), c.drawn);
        } else {
            EXPECT_FALSE(rig.holder->isSwitching());
            int draws = 0;
            for (const auto& entry : Engine::AudioLog::entries())
                if (entry.clip == "Draw") ++draws;
            EXPECT_EQ(draws, 1) << "only the draw sound";
        }
        rig.player->sceneObject()->SetActive(false);
        Engine::Object::Destroy(rig.player->sceneObject());
        Engine::Object::Destroy(object);
        Step();
    }
}

TEST_F(PlayerWeaponTest, TheWeaponCameraTakesItsPlayersViewportAndViewAndADeeperPlayerCameraStopsClearing) {
    auto* session = SceneObject::Create("Session")->AddComponent<GameSession>();
    session->gameMode = GameSession::GameMode::Coop;
    session->numLocalPlayers = 2;
    SceneObject* mainObject = SceneObject::Create("Main Camera");
    mainObject->tag(Engine::Camera::MainCameraTag);
    mainObject->AddComponent<Engine::Camera>()->fieldOfView = 70;
    SceneObject* hudTemplate = SceneObject::CreateTemplate("HUD");
    SceneObject* hudCamera = SceneObject::CreateTemplate("HUD Camera");
    hudCamera->transform()->SetParent(hudTemplate->transform());
    hudCamera->AddComponent<Engine::Camera>();
    SceneObject* levelCommon = SceneObject::Create("LevelCommon");
    // The controller stays asleep until its camera, parking point and HUD template are set, for
    // the same reason as the player in `MakeRig`.
    levelCommon->SetActive(false);
    auto* cameras = levelCommon->AddComponent<CameraController>();
    cameras->_mainCamera = mainObject->GetComponent<Engine::Camera>();
    cameras->_startingCameraTransform = SceneObject::Create("Parking")->transform();
    cameras->_HUDtemplate = hudTemplate->AddComponent<HUD>();
    levelCommon->SetActive(true);
    cameras->CreatePlayerCameras();
    Engine::Camera* playerCamera = cameras->GetPlayerCamera(1);
    ASSERT_NE(playerCamera, nullptr);

    struct Case {
        float playerDepth;
        Engine::CameraClearFlags expected;
    };
    for (const Case& c : {Case{0, Engine::CameraClearFlags::Skybox}, Case{2, Engine::CameraClearFlags::Nothing}}) {
        SCOPED_TRACE(c.playerDepth);
        // Depth and clear flags are set before the rig is made because the holder adjusts both
        // cameras as it wakes. At depth 0 the player camera is below the weapon camera's 1 and
        // keeps its skybox. At depth 2 it is above, and clearing would wipe out the weapon, so it
        // has to clear nothing. The flags are reset each time so one case cannot decide the next.
        playerCamera->depth = c.playerDepth;
        playerCamera->clearFlags = Engine::CameraClearFlags::Skybox;
        const Rig rig = MakeRig(true, 1);
        EXPECT_EQ(playerCamera->clearFlags, c.expected);
        EXPECT_EQ(rig.weaponCamera->fieldOfView, playerCamera->fieldOfView);
        const Engine::Rect viewport = rig.weaponCamera->rect();
        const Engine::Rect expected = CameraController::GetCameraBounds(1);
        EXPECT_EQ(viewport.x, expected.x);
        EXPECT_EQ(viewport.y, expected.y);
        EXPECT_EQ(viewport.width, expected.width);
        EXPECT_EQ(viewport.height, expected.height);
        // Guards the comparisons above: if the bounds covered the full width, a weapon camera left
        // at a full-screen viewport could match them without having taken anything from its
        // player.
        EXPECT_NE(viewport.width, 1.0f) << "a split-screen viewport";
        rig.player->sceneObject()->SetActive(false);
        Engine::Object::Destroy(rig.player->sceneObject());
        Step();
    }
}

}  // namespace
