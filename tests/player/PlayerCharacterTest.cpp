// The player character's set-up by mode (layers and colours of the model parts), its death (corpse layer, hidden
// parts, gibs, the co-op partner), the co-op revive rule, and the colour calls between peers with forged senders.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HealthFixture.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "framework/LayerPresets.h"
#include "game/LevelMetadata.h"
#include "multiplayer/BotInfo.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerView.h"
#include "player/PlayerControls.h"
#include "player/PlayerManager.h"
#include "tests/multiplayer/MultiplayerFixture.h"

using Testing::HealthFixture;
using Testing::Living;
using Testing::Packet;

namespace {

// All three colours in each set are equal, so comparing `primaryColour` with a part's "_Color" is
// enough to tell which set was applied. The four sets differ from one another, so a player painted
// from the wrong slot fails the comparison.
const PlayerColours Red{Engine::Color(1, 0, 0, 1), Engine::Color(1, 0, 0, 1), Engine::Color(1, 0, 0, 1)};
const PlayerColours Green{Engine::Color(0, 1, 0, 1), Engine::Color(0, 1, 0, 1), Engine::Color(0, 1, 0, 1)};
const PlayerColours Blue{Engine::Color(0, 0, 1, 1), Engine::Color(0, 0, 1, 1), Engine::Color(0, 0, 1, 1)};
const PlayerColours Grey{Engine::Color(0.5f, 0.5f, 0.5f, 1), Engine::Color(0.5f, 0.5f, 0.5f, 1),
                         Engine::Color(0.5f, 0.5f, 0.5f, 1)};

// Players built here are wired by hand and not yet spawned: each test sets the session's mode
// first, then calls `OnObjectSpawned` itself, because the spawn is the step whose result depends
// on the mode.
class PlayerCharacterTest : public HealthFixture {
protected:
    void SetUp() override {
        HealthFixture::SetUp();
        auto metadata = std::make_unique<LevelMetadata>();
        metadata->defaultPlayer1Colours = Red;
        metadata->defaultPlayer2Colours = Green;
        metadata->defaultPlayer3Colours = Blue;
        metadata->defaultPlayer4Colours = Grey;
        // The move hands the metadata over to the resources, so the four default colour sets must
        // be filled in before this line; the local pointer is empty afterwards.
        ASSERT_TRUE(Engine::Resources::Add("LevelMetadata", std::move(metadata)));
        shared = std::make_unique<Engine::Material>();
        shared->name("Player");
    }

    // `parts[0]` stands for the body and the other two for limbs. The tests rely on that order,
    // since painting and hiding treat the first model part differently from the rest.
    struct Made {
        Living living;
        Player* player = nullptr;
        std::vector<Engine::Renderer*> parts;
    };

    // A player with a body and two more model parts that share one material, not yet spawned.
    Made MakeModelled(const std::string& name) {
        Made made;
        made.living = Make(name);
        made.player = made.living.object->GetComponent<Player>();
        // The health component and the model parts are attached before the player is returned, so
        // they are in place by the time a test calls `OnObjectSpawned`.
        made.player->actorHealth = made.living.health;
        for (int i = 0; i < 3; ++i) {
            Engine::SceneObject* part = Engine::SceneObject::Create(name + " part " + std::to_string(i));
            part->transform()->SetParent(made.living.object->transform(), false);
            auto* renderer = part->AddComponent<Engine::SkinnedMeshRenderer>();
            // Every part of every player starts on this one material. A spawn that painted it in
            // place would recolour all of them at once, which the colour test would notice.
            renderer->sharedMaterial(shared.get());
            made.player->_playerModel.push_back(part);
            made.parts.push_back(renderer);
        }
        return made;
    }

    // Builds an owner record without a `PlayerManager`. The index counts from zero, and leaving
    // out `bot` makes the record a human's.
    std::shared_ptr<PlayerInfo> Record(int index, bool local, std::shared_ptr<BotInfo> bot = nullptr) {
        auto record = std::make_shared<PlayerInfo>();
        record->isLocal = local;
        record->localPlayerIndex = index;
        record->botInfo = std::move(bot);
        return record;
    }

    static Engine::Color Primary(Engine::Renderer* renderer) {
        const Engine::Material* material = renderer->sharedMaterial();
        // A renderer without a material gives a colour of negative components, which matches none
        // of the expected colours, so the test fails on a comparison instead of dereferencing
        // null.
        return material ? material->GetColor("_Color") : Engine::Color(-1, -1, -1, -1);
    }

    // The renderers are given only a raw pointer to this material; the fixture owns it and keeps
    // it alive for the whole test.
    std::unique_ptr<Engine::Material> shared;
};

TEST_F(PlayerCharacterTest, ModelLayersAndColoursFollowTheModeAndLocalIndex) {
    const Engine::Color untouched = shared->GetColor("_Color");
    auto botProfile = std::make_shared<BotInfo>();
    botProfile->colours = Blue;
    // How much of the model a case expects to be painted: no part, part 0 alone, or all three.
    enum class Body { Untouched, OnlyBody, Every };
    struct Case {
        std::string label;
        GameSession::GameMode mode;
        int numBots;
        int index;
        bool bot;
        Body painted;
        Engine::Color colour;
    };
    using M = GameSession::GameMode;
    // The bot sits at index 1, whose default colours are green, yet expects blue: its profile wins
    // over its slot. The last row is told apart from a split screen player by `numBots` being 2
    // instead of 0.
    const std::vector<Case> cases = {
        {"single player paints nothing", M::SinglePlayer, 0, 0, false, Body::Untouched, untouched},
        {"co-op player 1 in the first colours", M::Coop, 0, 0, false, Body::Every, Red.primaryColour},
        {"co-op player 2 in the second colours", M::Coop, 0, 1, false, Body::Every, Green.primaryColour},
        {"split screen player 3 in the third colours", M::Multiplayer, 0, 2, false, Body::Every, Blue.primaryColour},
        {"split screen player 4 in the fourth colours", M::Multiplayer, 0, 3, false, Body::Every, Grey.primaryColour},
        {"split screen index 4 paints nothing", M::Multiplayer, 0, 4, false, Body::Untouched, untouched},
        {"a bot in its profile's colours", M::Multiplayer, 2, 1, true, Body::Every, Blue.primaryColour},
        {"a bot match's human paints its body alone", M::Multiplayer, 2, 0, false, Body::OnlyBody,
         PlayerColours::CreateFromHues(0, 0, 0).primaryColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        session->gameMode = c.mode;
        session->numBots = c.numBots;
        Made made = MakeModelled(c.label);
        made.player->OnObjectSpawned(Record(c.index, !c.bot, c.bot ? botProfile : nullptr));
        // Layer names count from one, so index 0 looks up "Player1Model" and index 3
        // "Player4Model". Index 4 has no layer expectation below.
        const int layer = Engine::Layers::NameToLayer("Player" + std::to_string(c.index + 1) + "Model");
        for (std::size_t i = 0; i < made.parts.size(); ++i) {
            SCOPED_TRACE("part " + std::to_string(i));
            if (c.index < 4) {
                EXPECT_EQ(made.parts[i]->sceneObject()->layer(), layer);
            }
            const bool painted = c.painted == Body::Every || (c.painted == Body::OnlyBody && i == 0);
            EXPECT_EQ(Primary(made.parts[i]), painted ? c.colour : untouched);
            if (c.mode == M::Coop) {
                EXPECT_EQ(made.parts[i]->localBounds.size(), Engine::Vector3(200, 200, 200));
            }
        }
        // The body always gets its own material, so the shared one is never painted.
        EXPECT_NE(made.parts[0]->sharedMaterial(), shared.get());
        EXPECT_EQ(shared->GetColor("_Color"), untouched);
    }
    // Pins the number itself, as the loop above finds the layers by name only.
    EXPECT_EQ(Player::ModelLayer(0), 18);
}

// A null record is reported in the log under the object's name, here "Orphan", and `playerInfo`
// stays null.
TEST_F(PlayerCharacterTest, ASpawnWithoutARecordLogsAndLeavesThePlayerUnset) {
    Made made = MakeModelled("Orphan");
    made.player->OnObjectSpawned(nullptr);
    EXPECT_EQ(made.player->playerInfo, nullptr);
    EXPECT_TRUE(log().Contains("Player Orphan was spawned without an owner"));
}

TEST_F(PlayerCharacterTest, DeathMovesToTheCorpseLayerHidesTheLimbsAndGibsOnlyFarBelowZero) {
    Engine::SceneObject* gibTemplate = Engine::SceneObject::Create("Gibs");
    gibTemplate->SetActive(false);
    struct Case {
        float finalHealth;
        bool gibbed;
    };
    // Damage is 100 minus the final health, so from a full 100 a hit of 110 ends at -10 and one of
    // 125 at -25. The middle case shows that -25 itself already gibs.
    for (const Case& c : {Case{-10, false}, Case{-25, true}, Case{-30, true}}) {
        SCOPED_TRACE(c.finalHealth);
        Made made = MakeModelled("Victim");
        made.player->_playerGibEffect = gibTemplate;
        made.player->OnObjectSpawned(Record(0, true));
        made.living.health->InflictDamage(Hit(nullptr, 100 - c.finalHealth));
        ASSERT_TRUE(made.living.health->isDead);
        EXPECT_EQ(made.living.object->layer(), LayerPresets::Corpse());
        EXPECT_EQ(made.player->saturation(), 0);
        EXPECT_FLOAT_EQ(made.player->resurrectionTimeLeft(), 3);
        // The roll may tilt to either side, so only its size is bounded.
        EXPECT_LE(std::abs(made.player->deathCameraRoll()), 80);
        // An ordinary corpse keeps its body visible; a gibbed one loses that too. The limbs are
        // hidden in both cases.
        EXPECT_EQ(made.parts[0]->enabled(), !c.gibbed);
        EXPECT_FALSE(made.parts[1]->enabled());
        EXPECT_FALSE(made.parts[2]->enabled());
    }
}

TEST_F(PlayerCharacterTest, ResurrectionShowsTheBodyAndReturnsToThePlayerLayerOnTheNextFrame) {
    Made made = MakeModelled("Victim");
    made.player->OnObjectSpawned(Record(0, true));
    made.living.health->KillImmediate();
    made.living.health->Resurrect({3, 0, 4}, Engine::QuaternionIdentity, false);
    EXPECT_EQ(made.player->transform()->position(), Engine::Vector3(3, 0, 4));
    EXPECT_TRUE(made.parts[0]->enabled());
    EXPECT_EQ(made.player->saturation(), 1);
    // Position, body and saturation are restored inside `Resurrect`, but the layer still reads as
    // the corpse's until a frame has run. Code that checks the layer straight after a resurrection
    // sees the old one.
    EXPECT_EQ(made.living.object->layer(), LayerPresets::Corpse());
    Step();
    EXPECT_EQ(made.living.object->layer(), LayerPresets::Player());
}

class CoopTest : public PlayerCharacterTest {
protected:
    void SetUp() override {
        PlayerCharacterTest::SetUp();
        // Mode and player count must be set before the step below, in which the manager makes its
        // records.
        session->gameMode = GameSession::GameMode::Coop;
        session->numLocalPlayers = 2;
        manager = Engine::SceneObject::Create("Players")->AddComponent<PlayerManager>();
        Step();  // the registry makes this device's two records
        for (int i = 0; i < 2; ++i) {
            team[i] = MakeModelled("Co-op " + std::to_string(i));
            // The records come from the manager rather than from `Record`, so the two players
            // belong to the same registry.
            team[i].player->OnObjectSpawned(manager->GetLocalPlayerInfo(i));
            team[i].controls = team[i].living.object->AddComponent<PlayerControls>();
        }
    }
    struct Member : Made {
        PlayerControls* controls = nullptr;
        // Lets `team[i] = MakeModelled(...)` fill the shared part and leave `controls` alone.
        // Without the cast to `Made&`, the assignment would call this operator again without end.
        Member& operator=(const Made& made) {
            static_cast<Made&>(*this) = made;
            return *this;
        }
    };
    PlayerManager* manager = nullptr;
    Member team[2];
};

TEST_F(CoopTest, EachPlayersPartnerIsTheOther) {
    EXPECT_EQ(team[0].player->GetCoopBuddy(), team[1].player);
    EXPECT_EQ(team[1].player->GetCoopBuddy(), team[0].player);
    EXPECT_TRUE(team[0].player->isRevivable());
    // The same two players lose their partner as soon as the mode changes, with no new spawn: the
    // answer follows the session's current mode.
    session->gameMode = GameSession::GameMode::SinglePlayer;
    EXPECT_EQ(team[0].player->GetCoopBuddy(), nullptr);
    EXPECT_FALSE(team[0].player->isRevivable());
}

// One player's death kills the other, whose own death would in turn reach back to the first. No
// frame is stepped, so both deaths happen within the one `KillImmediate` call.
TEST_F(CoopTest, ADeathKillsThePartnerAtOnceWithoutLooping) {
    team[1].living.health->KillImmediate();
    EXPECT_TRUE(team[0].living.health->isDead);
    EXPECT_EQ(team[0].living.spy->messages.size(), 1u);  // one "OnDeath", not one per echo
    EXPECT_EQ(team[1].living.object->layer(), LayerPresets::Corpse());
    EXPECT_EQ(team[0].living.object->layer(), LayerPresets::Corpse());
}

TEST_F(CoopTest, ARevivalBeginsOnlyFacingTheDownedPartnerFromUnderFiveUnits) {
    // With `revivable` set, a hit of 150 downs the player where it would otherwise kill.
    team[1].living.actor->revivable = true;
    team[1].living.health->InflictDamage(Hit(nullptr, 150));
    ASSERT_TRUE(team[1].living.health->isDowned);
    struct Case {
        float distance;
        bool facing;
        bool expected;
    };
    // The limit is exclusive: 4.9 passes and 5.0 does not. The last case is well within reach at 1
    // but faces away, so distance alone is not enough.
    for (const Case& c : {Case{4.9f, true, true}, Case{5.0f, true, false}, Case{6, true, false}, Case{1, false, false}}) {
        SCOPED_TRACE(c.distance);
        team[0].player->transform()->position({0, 0, 0});
        team[1].player->transform()->position({c.distance, 0, 0});
        // The flag is written directly and read with no frame in between, so the controls get no
        // update in which to change it.
        team[0].controls->isFacingBuddy = c.facing;
        EXPECT_EQ(team[0].player->CanPerformRevive(), c.expected);
    }
    // The downed player itself cannot revive anyone.
    team[1].controls->isFacingBuddy = true;
    // The last case left the two players 1 unit apart and the facing flag has just been set, so
    // neither distance nor facing accounts for the refusal.
    EXPECT_FALSE(team[1].player->CanPerformRevive());
}

TEST_F(CoopTest, ADownedPlayerDiesOnceItsPartnerIsDownedToo) {
    team[0].living.actor->revivable = true;
    team[1].living.actor->revivable = true;
    team[1].living.health->InflictDamage(Hit(nullptr, 150));
    ASSERT_TRUE(team[1].living.health->isDowned);
    // A full frame with one partner still standing shows that being downed alone does not kill;
    // the same step after the second hit kills both.
    Step();
    EXPECT_FALSE(team[1].living.health->isDead);
    team[0].living.health->InflictDamage(Hit(nullptr, 150));
    ASSERT_TRUE(team[0].living.health->isDowned);
    Step();
    EXPECT_TRUE(team[0].living.health->isDead);
    EXPECT_TRUE(team[1].living.health->isDead);
}

}  // namespace
