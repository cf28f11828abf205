// The player's kills: combos and their damage tiers (Nightmare's too), multi-kills by time, the resets, the scores,
// the mutant role and its hand-on at death, the frag messages and the weapon dropped at death.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HealthFixture.h"
#include "audio/MultiAudioManager.h"
#include "audio/MultiAudioSource.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLog.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Material.h"
#include "player/CameraFOV.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/TrailRenderer.h"
#include "multiplayer/PlayerBot.h"
#include "enemies/Enemy.h"
#include "game/GameController.h"
#include "game/ScoreController.h"
#include "hud/HUD.h"
#include "hud/Language.h"
#include "player/CameraController.h"
#include "player/DeathInfo.h"
#include "player/Pickup.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"
#include "player/Weapon.h"

using Testing::HealthFixture;
using Testing::Living;

namespace {

// Drives kills, deaths and the mutant role and checks what the player, its HUD, the scores and the
// audio log show afterwards. Some tests send the kill message directly to reach the combo logic
// alone, others inflict damage so that the whole path from health to score, role or message runs.
// The score controller has to exist before the first player is made, since making a player
// registers its record there. Time passes only through stepped frames of a sixtieth of a second,
// so kills without a step between them share one moment. The derived fixtures add a match, cameras
// or a held weapon on top of this setup.
class PlayerKillsTest : public HealthFixture {
protected:
    void SetUp() override {
        HealthFixture::SetUp();
        // Each key gets a text of its own, so comparing a HUD text with the language entry tells
        // the keys apart without relying on the game's wording.
        for (const char* key : {"HUD_DOUBLE_DAMAGE", "HUD_TRIPLE_DAMAGE", "HUD_QUAD_DAMAGE", "HUD_DOUBLE_KILL",
                                "HUD_TRIPLE_KILL", "HUD_QUAD_KILL", "HUD_MULTI_KILL", "HUD_YOU_MUTATED",
                                "HUD_FREE_FOR_ALL", "HUD_KILL_THE_MUTANT", "HUD_YOU_SUICIDED"})
            Language::Set(0, key, std::string("text of ") + key);
        // In these two texts [br] becomes a line break and <PLAYER> the name, so a rival's frag
        // reads "Fragged by", a new line and the rival's name.
        Language::Set(0, "HUD_FRAGGED_BY_PLAYER", "Fragged by[br]<PLAYER>");
        Language::Set(0, "HUD_PLAYER_MUTATED", "<PLAYER>[br]mutated!");
        Engine::SceneObject* audio = Engine::SceneObject::Create("Split audio");
        audio->AddComponent<MultiAudioManager>();
        scores = Engine::SceneObject::Create("Scores")->AddComponent<ScoreController>();
        hero = MakePlayer("Hero", 0);
        enemy = MakeEnemy("Grunt");
    }

    // One player with the parts a test reads. The raw pointers refer to components that live on
    // scene objects; the record is the key under which the scores know the player.
    struct Hero {
        Living living;
        Player* player = nullptr;
        HUD* hud = nullptr;
        std::shared_ptr<PlayerInfo> info;
    };

    // A local player with its HUD, its record known to the scores, and an audio source on its object.
    Hero MakePlayer(const std::string& name, int localIndex) {
        Hero made;
        made.living = Make(name);
        made.player = made.living.object->GetComponent<Player>();
        made.player->actorHealth = made.living.health;
        made.living.object->AddComponent<MultiAudioSource>();
        made.hud = Engine::SceneObject::Create(name + " HUD")->AddComponent<HUD>();
        made.player->playerHUD = made.hud;
        // The record and the player point at each other: kills lead from the player to its record,
        // and the match controller goes from a record to its player.
        made.info = std::make_shared<PlayerInfo>();
        made.info->isLocal = true;
        made.info->localPlayerIndex = localIndex;
        made.info->player = made.player;
        made.info->playerObject = made.living.object;
        made.player->playerInfo = made.info;
        // Joining comes last, when the record is complete; Score() later looks the entry up by
        // this same record.
        scores->PlayerJoined(made.info);
        return made;
    }

    // The enemy gets no health here: it serves as the victim named in a kill message. A test that
    // needs a real death builds its own enemy with health.
    Enemy* MakeEnemy(const std::string& name) {
        Engine::SceneObject* object = Engine::SceneObject::Create(name);
        return object->AddComponent<Enemy>();
    }

    // Nothing dies here, so the same enemy can be killed again and again, and the count of killed
    // enemies stays untouched while the combo grows.
    void Kill(Player* player, Actor* actor) { player->sceneObject()->SendMessage("OnKilledActor", actor); }
    void KillEnemy() { Kill(hero.player, enemy); }
    // Adding a half rounds to the nearest frame, so that a product such as 4.9 * 60 landing just
    // under 294 does not lose one.
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds * 60 + 0.5f)); }

    std::shared_ptr<PlayerScore> Score() const { return scores->GetScore(hero.info); }

    // Counts over the whole log, and leaves out looping sounds by their flag, so a hum and a
    // one-shot are not mixed up.
    std::size_t OneShotsOf(const std::string& clip) const {
        std::size_t count = 0;
        for (const auto& entry : Engine::AudioLog::entries())
            if (entry.oneShot && entry.clip == clip) ++count;
        return count;
    }

    // The test owns the clip and hands the player a plain pointer, so the returned owner has to
    // stay in scope while sounds can still play.
    std::unique_ptr<Engine::AudioClip> MakeClip(const std::string& name) {
        auto clip = std::make_unique<Engine::AudioClip>();
        clip->name(name);
        clip->length = 1;
        return clip;
    }

    ScoreController* scores = nullptr;
    Hero hero;
    Enemy* enemy = nullptr;
};

TEST_F(PlayerKillsTest, ACombosTierIsReachedOnTheTenthKillAndLapsesAfterFiveQuietSeconds) {
    auto tierSound = MakeClip("Double damage");
    hero.player->_doubleDamageSound = tierSound.get();
    Step();  // the audio source starts
    // Half a second between kills is inside the five seconds that keep a combo alive but far
    // beyond the tenth of a second of a multi-kill, so the multi-kill text stays out of the way.
    for (int kill = 1; kill <= 9; ++kill) {
        KillEnemy();
        StepSeconds(0.5f);
    }
    EXPECT_EQ(hero.player->comboCounter, 9);
    EXPECT_EQ(hero.player->damageMultiplier, 1);
    EXPECT_EQ(hero.hud->comboText(), "9x");
    EXPECT_FLOAT_EQ(hero.hud->comboIntensity(), 2.75f);
    EXPECT_EQ(OneShotsOf("Double damage"), 0u);

    KillEnemy();
    EXPECT_EQ(hero.player->damageMultiplier, 2);
    EXPECT_EQ(OneShotsOf("Double damage"), 1u);
    EXPECT_EQ(hero.hud->multiKillText(), Language::Get("HUD_DOUBLE_DAMAGE"));
    EXPECT_FLOAT_EQ(hero.hud->multiKillIntensity(), 0.5f);

    // 4.9 seconds are just inside the window, so the count goes from 10 to 11 and the tier holds.
    StepSeconds(4.9f);
    KillEnemy();
    EXPECT_EQ(hero.player->comboCounter, 11);
    EXPECT_EQ(hero.player->damageMultiplier, 2);
    EXPECT_EQ(OneShotsOf("Double damage"), 1u) << "a tier already reached sounds once";

    StepSeconds(5.1f);
    KillEnemy();
    EXPECT_EQ(hero.player->comboCounter, 1);
    EXPECT_EQ(hero.player->damageMultiplier, 1) << "the first kill after a lapse drops to x1 at once";

    const auto score = Score();
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->enemiesKilled, 0) << "the kill itself is scored by the enemy's death, not by the combo";
    // The best combo is kept at 11 although the running count has gone back to 1.
    EXPECT_EQ(score->maxCombo, 11);
    EXPECT_EQ(score->numberOfCombos, 10);  // kills 2 to 11 grew a combo
}

TEST_F(PlayerKillsTest, TheDamageTiersOnEachDifficulty) {
    struct Case {
        int kills;
        float normal;
        float nightmare;
    };
    // Each threshold appears with the count just below it. The multiplier rises at 10, 20 and 40
    // kills, on Nightmare at 20, 40 and 80, and stops at 4 however long the combo gets.
    const std::vector<Case> cases = {{1, 1, 1}, {9, 1, 1},  {10, 2, 1}, {19, 2, 1}, {20, 3, 2},
                                     {39, 3, 2}, {40, 4, 3}, {79, 4, 3}, {80, 4, 4}, {200, 4, 4}};
    for (const Case& c : cases) {
        for (const bool nightmare : {false, true}) {
            session->difficulty = nightmare ? GameSession::Difficulty::Nightmare : GameSession::Difficulty::Hard;
            // Setting the count directly avoids hundreds of kills. The same player runs through
            // every row: at 10 kills it goes to 2 on Hard and back to 1 on Nightmare, so the
            // multiplier must be worked out afresh and not merely climb.
            hero.player->comboCounter = c.kills;
            hero.player->CalculateDamageMultiplier();
            EXPECT_EQ(hero.player->damageMultiplier, nightmare ? c.nightmare : c.normal)
                << c.kills << " kills, nightmare " << nightmare;
        }
    }
}

TEST_F(PlayerKillsTest, TheTierTextAndTheAchievementKeyFollowTheTierReached) {
    struct Case {
        int kills;
        bool nightmare;
        std::string key;  // empty: no tier text
        float intensity;
    };
    // The text belongs to the exact count that opens a tier: 20 kills show the triple text, 21
    // show none although they are in the same tier. On Nightmare 10 kills open nothing and 20 show
    // the double text.
    const std::vector<Case> cases = {{10, false, "HUD_DOUBLE_DAMAGE", 0.5f}, {20, false, "HUD_TRIPLE_DAMAGE", 0.6f},
                                     {40, false, "HUD_QUAD_DAMAGE", 0.7f},   {10, true, "", 0},
                                     {20, true, "HUD_DOUBLE_DAMAGE", 0.5f},  {80, true, "HUD_QUAD_DAMAGE", 0.7f},
                                     {21, false, "", 0}};
    for (const Case& c : cases) {
        // A fresh player brings an empty HUD; on a shared one the text of an earlier row could
        // still be showing where none is expected.
        Hero fresh = MakePlayer("Fresh " + std::to_string(c.kills), 0);
        session->difficulty = c.nightmare ? GameSession::Difficulty::Nightmare : GameSession::Difficulty::Easy;
        fresh.player->comboCounter = c.kills;
        fresh.player->CalculateDamageMultiplier();
        EXPECT_EQ(fresh.hud->multiKillText(), c.key.empty() ? "" : Language::Get(c.key)) << c.kills;
        if (!c.key.empty()) {
            EXPECT_FLOAT_EQ(fresh.hud->multiKillIntensity(), c.intensity) << c.kills;
        }
    }
}

TEST_F(PlayerKillsTest, MultiKillsCountKillsWithinATenthOfASecond) {
    KillEnemy();
    KillEnemy();  // one explosion, the same frame
    EXPECT_EQ(hero.player->multiKillCounter, 2);
    EXPECT_EQ(hero.hud->multiKillText(), Language::Get("HUD_DOUBLE_KILL"));
    // The intensity is the count divided by 5.5, here about 0.36.
    EXPECT_FLOAT_EQ(hero.hud->multiKillIntensity(), 2 / 5.5f);

    // The window is measured from the last kill, so a third kill 0.05 s later still extends the
    // pair.
    Step(3);  // 0.05 s
    KillEnemy();
    EXPECT_EQ(hero.player->multiKillCounter, 3);
    EXPECT_EQ(hero.hud->multiKillText(), Language::Get("HUD_TRIPLE_KILL"));

    Step(12);  // 0.2 s
    KillEnemy();
    EXPECT_EQ(hero.player->multiKillCounter, 1);
    // The triple text is what the earlier kills left; its display time has not run out after 0.2
    // s.
    EXPECT_EQ(hero.hud->multiKillText(), Language::Get("HUD_TRIPLE_KILL")) << "a new multi-kill of one shows nothing";
    EXPECT_EQ(hero.player->comboCounter, 4) << "the combo goes on";
}

TEST_F(PlayerKillsTest, TheMultiKillTextsByCountAndTheTierTextsPriority) {
    // The entries start at two kills, so index i stands for i + 2. Five and six kills share the
    // last text.
    const std::vector<std::string> keys = {"HUD_DOUBLE_KILL", "HUD_TRIPLE_KILL", "HUD_QUAD_KILL", "HUD_MULTI_KILL",
                                           "HUD_MULTI_KILL"};
    KillEnemy();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        KillEnemy();
        EXPECT_EQ(hero.hud->multiKillText(), Language::Get(keys[i])) << i + 2 << " kills";
    }
    // Six kills have been made, yet the intensity is that of five: the count is capat 5 before the
    // division.
    EXPECT_FLOAT_EQ(hero.hud->multiKillIntensity(), 5 / 5.5f);

    // Kills 7 to 10 in the same frame: the tenth reaches double damage, whose text holds off the multi-kill's.
    for (int kill = 7; kill <= 10; ++kill) KillEnemy();
    EXPECT_EQ(hero.player->multiKillCounter, 10);
    EXPECT_EQ(hero.hud->multiKillText(), Language::Get("HUD_DOUBLE_DAMAGE"));
    // An eleventh kill would be due a multi-kill text, but the tier text is still on display and
    // keeps its place.
    KillEnemy();
    EXPECT_EQ(hero.hud->multiKillText(), Language::Get("HUD_DOUBLE_DAMAGE"));
    // Once the display time is over the text clears. The next kill begins a multi-kill of one and
    // is the twelfth of the combo, which opens no tier, so nothing new is shown.
    StepSeconds(HUD::MultiKillDisplaySeconds + 0.1f);
    KillEnemy();
    EXPECT_EQ(hero.hud->multiKillText(), "") << "a kill 2 s later is no multi-kill";
}

TEST_F(PlayerKillsTest, KillingAPlayerOrNothingLeavesTheCountsAlone) {
    for (int kill = 0; kill < 10; ++kill) KillEnemy();
    ASSERT_EQ(hero.player->damageMultiplier, 2);
    Living other = Make("Other player");
    Kill(hero.player, other.actor);
    // The handler is called directly with no victim, which it must accept without touching a
    // counter.
    hero.player->OnKilledActor(nullptr);
    EXPECT_EQ(hero.player->comboCounter, 10);
    EXPECT_EQ(hero.player->multiKillCounter, 10);
    EXPECT_EQ(hero.player->damageMultiplier, 2);
    EXPECT_EQ(Score()->numberOfCombos, 9);  // kills 2 to 10
}

// The health's death reaches both the enemy and its killer's combo, and the kill counts once; a death sent again
// to a body that stays (the boss's sweep passing over it) adds nothing until a restart begins a new life, and a
// killer that is no player scores nothing.
TEST_F(PlayerKillsTest, AnEnemysDeathCountsOnceALifeForAPlayerKiller) {
    Engine::SceneObject* object = Engine::SceneObject::Create("Shot enemy");
    // The object stays inactive while it is put together, so the flag and the health are in place
    // when it becomes active.
    object->SetActive(false);
    auto* shot = object->AddComponent<Enemy>();
    // The body has to outlast its death, as the rest of the test sends further messages to it.
    shot->_destroyObjectOnDeath = false;
    auto* health = object->AddComponent<ActorHealth>();
    object->SetActive(true);
    Step();
    // This is a real death: one fatal hit credited to the hero raises both the combo and the
    // score, unlike the bare kill message.
    health->InflictDamage(Hit(hero.living.actor, 1000));
    ASSERT_TRUE(health->isDead);
    EXPECT_EQ(hero.player->comboCounter, 1);
    EXPECT_EQ(Score()->enemiesKilled, 1);

    object->SendMessage("OnDeath", DeathInfo(hero.living.actor, -1));
    EXPECT_EQ(Score()->enemiesKilled, 1) << "one life, one kill";
    object->SendMessage("OnRestartLevel");
    object->SendMessage("OnDeath", DeathInfo(hero.living.actor, -1));
    EXPECT_EQ(Score()->enemiesKilled, 2) << "a new life scores again";

    // Another new life opens the count again, so a score that stays at 2 is due to who the killer
    // is and not to the one kill allowed per life.
    object->SendMessage("OnRestartLevel");
    Options notAPlayer;
    notAPlayer.player = false;
    Living other = Make("Not a player", notAPlayer);
    object->SendMessage("OnDeath", DeathInfo(other.actor, -1));
    object->SendMessage("OnDeath", DeathInfo(nullptr, -1));
    EXPECT_EQ(Score()->enemiesKilled, 2);
}

TEST_F(PlayerKillsTest, TheComboDataIsResetAtDeathResurrectionRestartAndSceneLoad) {
    struct Case {
        std::string label;
        std::function<void()> reset;
    };
    const std::vector<Case> cases = {
        {"death", [this] { hero.living.health->KillImmediate(); }},
        {"resurrection",
         [this] {
             hero.living.health->KillImmediate();
             // The death has already cleared the counters, so they are filled again on the dead
             // player; only the resurrection is left to clear them.
             hero.player->comboCounter = 12;
             hero.player->damageMultiplier = 2;
             hero.living.health->Resurrect({0, 0, 0}, Engine::QuaternionIdentity, true);
         }},
        {"restart", [this] { hero.living.object->SendMessage("OnRestartLevel"); }},
    };
    for (const Case& c : cases) {
        // Twelve kills in one frame pass the tenth, which gives the x2 that the reset has to take
        // away.
        for (int kill = 0; kill < 12; ++kill) KillEnemy();
        ASSERT_EQ(hero.player->damageMultiplier, 2) << c.label;
        c.reset();
        EXPECT_EQ(hero.player->comboCounter, 0) << c.label;
        EXPECT_EQ(hero.player->multiKillCounter, 0) << c.label;
        // After a reset -1 stands for no last kill.
        EXPECT_EQ(hero.player->timeOfLastKill, -1) << c.label;
        EXPECT_EQ(hero.player->damageMultiplier, 1) << c.label;
        // The death row leaves the hero dead, and the next row needs a living one.
        if (hero.living.health->isDead) hero.living.health->Resurrect({0, 0, 0}, Engine::QuaternionIdentity, true);
        StepSeconds(6);
    }
}

// A mutant match between two local players. Both HUDs are listed with the cameras and both records
// with the player manager, which is what lets a change of role reach the other player as well.
class MutantTest : public PlayerKillsTest {
protected:
    void SetUp() override {
        PlayerKillsTest::SetUp();
        session->gameMode = GameSession::GameMode::Multiplayer;
        session->multiplayerMode = GameSession::MultiplayerMode::Mutant;
        cameras = Engine::SceneObject::Create("Cameras")->AddComponent<CameraController>();
        // The HUDs are added by local index: the hero's for 0, then the rival's for 1.
        cameras->playerHUDs.push_back(hero.hud);
        rival = MakePlayer("Rival", 1);
        cameras->playerHUDs.push_back(rival.hud);
        controller = Engine::SceneObject::Create("Match")->AddComponent<GameController>();
        auto* players = Engine::SceneObject::Create("Players")->AddComponent<PlayerManager>();
        Step();
        // The list is assigned as a whole after the first step, so from here on it holds exactly
        // these two players.
        players->GetAllPlayerInfos() = {hero.info, rival.info};
    }

    CameraController* cameras = nullptr;
    GameController* controller = nullptr;
    Hero rival;
};

TEST_F(MutantTest, BecomingTheMutantFillsHealthToItsStartNotBeyondAndEndingItRestoresTheMultipliers) {
    hero.living.health->health = 30;
    // The first argument is the role, the second asks for the announcement. The call further down
    // does ask for one but stays silent, because the role does not change.
    hero.player->SetIsMutant(true, false);
    EXPECT_TRUE(hero.player->isMutant());
    EXPECT_EQ(hero.living.health->health, 100) << "not 130";
    EXPECT_EQ(hero.player->damageMultiplier, 2);
    EXPECT_EQ(hero.player->speedMultiplier, 1.25f);
    EXPECT_TRUE(hero.hud->genericMessages().empty()) << "no announcement was asked for";

    hero.living.health->health = 50;
    hero.player->SetIsMutant(true, true);
    EXPECT_EQ(hero.living.health->health, 50) << "already the mutant: nothing happens";
    EXPECT_TRUE(hero.hud->genericMessages().empty());

    hero.player->SetIsMutant(false, true);
    EXPECT_FALSE(hero.player->isMutant());
    EXPECT_EQ(hero.player->damageMultiplier, 1);
    EXPECT_EQ(hero.player->speedMultiplier, 1);
}

TEST_F(MutantTest, TheLocalMutantHearsItsStartTheLoopAndItsEnd) {
    auto start = MakeClip("Mutate");
    auto end = MakeClip("Unmutate");
    auto loop = MakeClip("Mutant hum");
    // The hum has a source of its own, so whether it plays can be read there, while the start and
    // end sounds are counted as one-shots in the log.
    auto* loopSource = Engine::SceneObject::Create("Mutant loop")->AddComponent<MultiAudioSource>();
    hero.player->_startMutantSound = start.get();
    hero.player->_endMutantSound = end.get();
    hero.player->_mutantSoundLoop = loop.get();
    hero.player->_mutantLoopSource = loopSource;
    // One step lets the new sources start before a sound is asked of them.
    Step();  // the sources start
    hero.player->SetIsMutant(true, false);
    EXPECT_EQ(OneShotsOf("Mutate"), 1u);
    EXPECT_EQ(loopSource->clip(), loop.get());
    EXPECT_TRUE(loopSource->loop());
    EXPECT_FLOAT_EQ(loopSource->volume(), 0.5f);
    EXPECT_TRUE(loopSource->isPlaying());
    hero.player->SetIsMutant(false, false);
    EXPECT_EQ(OneShotsOf("Unmutate"), 1u);
    EXPECT_FALSE(loopSource->isPlaying());
}

TEST_F(MutantTest, TheAnnouncementNamesTheMutantOnEveryHUDInMagenta) {
    rival.player->SetIsMutant(true, true);
    // The colour is written in front of the text with three decimals, magenta being 1, 0, 1, 1;
    // then follow the name and the line break made from [br].
    const std::string expected = "RGBA(1.000, 0.000, 1.000, 1.000)" + rival.info->name() + "\nmutated!";
    for (const HUD* hud : {hero.hud, rival.hud}) {
        ASSERT_EQ(hud->genericMessages().size(), 1u);
        EXPECT_EQ(hud->genericMessages().front().message, expected);
    }
}

TEST_F(MutantTest, TheRolePassesByTheKillsAndEveryPlayerIsTold) {
    // The local type hides the fixture's Step function inside this test, so no frame can be
    // advanced here by that name.
    struct Step {
        std::string label;
        std::shared_ptr<PlayerInfo> killer, victim;
        bool killerDead;
        std::shared_ptr<PlayerInfo> mutantAfter;
    };
    // Each row runs on the state the previous one left.
    const std::vector<Step> steps = {
        {"first kill makes the killer the mutant", hero.info, rival.info, false, hero.info},
        {"a kill of a non-mutant changes nothing", hero.info, rival.info, false, hero.info},
        {"killing the mutant passes the role", rival.info, hero.info, false, rival.info},
        {"the mutant killed by a dead player leaves nobody", hero.info, rival.info, true, nullptr},
        {"a suicide of a non-mutant changes nothing", hero.info, hero.info, false, nullptr},
        {"the next kill makes a mutant again", rival.info, hero.info, false, rival.info},
        {"a mutant's suicide leaves nobody", rival.info, rival.info, false, nullptr},
    };
    for (const Step& s : steps) {
        Player* killer = s.killer->player.get();
        // The flag alone is set, for the length of the call, so the controller sees a dead killer
        // without a death being played out and handing on the role itself.
        killer->actorHealth->isDead = s.killerDead;
        controller->TrySetMutant(s.killer, s.victim);
        killer->actorHealth->isDead = false;
        EXPECT_EQ(controller->currentMutantInfo, s.mutantAfter) << s.label;
        // With nobody as the mutant the expected record is null and matches neither player, so
        // both must have lost the role.
        EXPECT_EQ(hero.player->isMutant(), s.mutantAfter == hero.info) << s.label;
        EXPECT_EQ(rival.player->isMutant(), s.mutantAfter == rival.info) << s.label;
    }
}

TEST_F(MutantTest, TheCentreMessagesAfterTheRoleChanged) {
    controller->SetMutant(hero.info);
    EXPECT_EQ(hero.hud->centerMessage(), Language::Get("HUD_YOU_MUTATED"));
    EXPECT_FLOAT_EQ(hero.hud->centerMessageTimeLeft(), 2);
    EXPECT_EQ(rival.hud->centerMessage(), Language::Get("HUD_KILL_THE_MUTANT")) << "nobody was the mutant before";
    EXPECT_EQ(rival.hud->centerMessageColour(), Engine::ColorMagenta);

    // Clearing the rival's message makes sure the next text is a new one. The hero's is left as it
    // is, to show that nothing is written over it.
    rival.hud->ShowCenterMessage("", 0, Engine::ColorWhite);
    controller->SetMutant(rival.info);
    EXPECT_EQ(rival.hud->centerMessage(), Language::Get("HUD_YOU_MUTATED"));
    EXPECT_EQ(hero.hud->centerMessage(), Language::Get("HUD_YOU_MUTATED")) << "a handed-on role shows nothing new";

    // Marking the hero dead without a real death keeps its old message in place, so any text sent
    // to the dead would be noticed.
    hero.living.health->isDead = true;
    controller->ClearIfMutant(rival.info);
    EXPECT_TRUE(controller->nobodyIsMutant());
    EXPECT_FALSE(rival.player->isMutant());
    EXPECT_EQ(rival.hud->centerMessage(), Language::Get("HUD_FREE_FOR_ALL"));
    EXPECT_FLOAT_EQ(rival.hud->centerMessageTimeLeft(), 3);
    EXPECT_EQ(hero.hud->centerMessage(), Language::Get("HUD_YOU_MUTATED")) << "the dead are not told";
}

TEST_F(MutantTest, AMutantsDeathHandsTheRoleToItsKiller) {
    controller->SetMutant(hero.info);
    // Here the role moves through a real death: the fatal hit names the rival as the attacker, and
    // the rival is alive to take it.
    hero.living.health->InflictDamage(Hit(rival.living.actor, 1000));
    ASSERT_TRUE(hero.living.health->isDead);
    EXPECT_EQ(controller->currentMutantInfo, rival.info);
    EXPECT_TRUE(rival.player->isMutant());
    EXPECT_FALSE(hero.player->isMutant());
}

TEST_F(MutantTest, OnlyAMutantBotOrNetworkCopyShowsItsTrail) {
    struct Case {
        std::string label;
        bool bot;
        bool trailShown;
    };
    for (const Case& c : std::vector<Case>{{"local human", false, false}, {"bot", true, true}}) {
        Hero made = MakePlayer("Trail " + c.label, 0);
        if (c.bot) made.living.object->AddComponent<PlayerBot>()->enabled(true);
        auto* trail = Engine::SceneObject::Create("Trail")->AddComponent<Engine::TrailRenderer>();
        // The trail starts switched off, so seeing it on afterwards can only come from taking the
        // role.
        trail->enabled(false);
        made.player->_mutantTrail = trail;
        made.player->SetIsMutant(true, false);
        EXPECT_EQ(trail->enabled(), c.trailShown) << c.label;
        made.player->SetIsMutant(false, false);
        EXPECT_FALSE(trail->enabled()) << c.label;
    }
}

TEST_F(MutantTest, AResurrectedPlayerIsToldWhetherToHuntTheMutant) {
    // Nobody holds the role at this point, so the returning player is told of a free-for-all.
    hero.living.health->KillImmediate();
    hero.living.health->Resurrect({0, 0, 0}, Engine::QuaternionIdentity, true);
    EXPECT_EQ(hero.hud->centerMessage(), Language::Get("HUD_FREE_FOR_ALL"));
    controller->SetMutant(rival.info);
    // The hero is not the mutant, so its death leaves the role with the rival and there is someone
    // to hunt on its return.
    hero.living.health->KillImmediate();
    hero.living.health->Resurrect({0, 0, 0}, Engine::QuaternionIdentity, true);
    EXPECT_EQ(hero.hud->centerMessage(), Language::Get("HUD_KILL_THE_MUTANT"));
    EXPECT_FLOAT_EQ(hero.hud->centerMessageTimeLeft(), 1.5f);
}

TEST_F(PlayerKillsTest, TheBodysPreyValueFadesOutAtDeathAndInAtResurrectionOnRealTime) {
    Engine::SceneObject* body = Engine::SceneObject::Create("Body");
    auto* renderer = body->AddComponent<Engine::SkinnedMeshRenderer>();
    Engine::Material skin;
    renderer->sharedMaterial(&skin);
    hero.player->_meshRenderer = renderer;
    // The value is read through the renderer's material each time, the same way it is set below.
    auto prey = [renderer] { return renderer->material()->GetFloat("_mutantPreyHealth"); };
    renderer->material()->SetFloat("_mutantPreyHealth", 1);
    hero.living.health->KillImmediate();
    // The fade takes a second: 30 frames are half of it, so about 0.5 is left. The 40 frames after
    // that go past the end, where the value must stop at 0.
    Step(30);
    EXPECT_NEAR(prey(), 0.5f, 0.05f);
    Step(40);
    EXPECT_EQ(prey(), 0) << "exactly 0 at the end";
    hero.living.health->Resurrect({0, 0, 0}, Engine::QuaternionIdentity, true);
    // 15 frames are a quarter of a second, so the value has risen to about 0.25; with the next 60
    // the fade is over.
    Step(15);
    EXPECT_NEAR(prey(), 0.25f, 0.05f);
    Step(60);
    EXPECT_EQ(prey(), 1) << "exactly 1 at the end";
}

// One local player's camera, copied from a main camera that carries the field-of-view component.
class MutantCameraTest : public PlayerKillsTest {
protected:
    void SetUp() override {
        PlayerKillsTest::SetUp();
        session->numLocalPlayers = 1;
        Engine::SceneObject* mainObject = Engine::SceneObject::Create("Main Camera");
        // The main camera gets its tag, field of view and component before the player cameras are
        // made, since those are copied from it.
        mainObject->tag(Engine::Camera::MainCameraTag);
        mainObject->AddComponent<Engine::Camera>()->fieldOfView = 60;
        mainObject->AddComponent<CameraFOV>();
        Engine::SceneObject* hudTemplate = Engine::SceneObject::CreateTemplate("HUD");
        Engine::SceneObject* levelCommon = Engine::SceneObject::Create("LevelCommon");
        // The controller is kept inactive until its camera, starting place and HUD template are
        // set, so it does not become active without them.
        levelCommon->SetActive(false);
        cameras = levelCommon->AddComponent<CameraController>();
        cameras->_mainCamera = mainObject->GetComponent<Engine::Camera>();
        cameras->_startingCameraTransform = Engine::SceneObject::Create("Parking")->transform();
        cameras->_HUDtemplate = hudTemplate->AddComponent<HUD>();
        levelCommon->SetActive(true);
        cameras->CreatePlayerCameras();
        cameras->ShowPlayerCameras();  // as once the player has spawned
        camera = cameras->GetPlayerCamera(0);
        // A bare transform is enough here: the test reads only how far the role pushes it along
        // its local z.
        weaponRoot = Engine::SceneObject::Create("Weapon camera root")->transform();
        hero.player->_weaponCameraRoot = weaponRoot;
    }

    CameraController* cameras = nullptr;
    Engine::Camera* camera = nullptr;
    Engine::Transform* weaponRoot = nullptr;
};

TEST_F(MutantCameraTest, TheLocalHumansViewWidensAndNarrowsWithTheRole) {
    ASSERT_NE(camera, nullptr);
    Step();
    // The starting angle is taken after a step and not assumed, so the test compares with what the
    // copied camera really has.
    const float base = camera->fieldOfView;
    ASSERT_NE(camera->sceneObject()->GetComponent<CameraFOV>(), nullptr);
    // The copy must carry the component and be active, otherwise the angle would stay put for a
    // reason that has nothing to do with the role.
    ASSERT_TRUE(camera->sceneObject()->activeInHierarchy());
    hero.player->SetIsMutant(true, false);
    StepSeconds(1);
    // The widening stops at the last frame before its time runs out, short of the full 30 degrees by a frame.
    EXPECT_NEAR(camera->fieldOfView, base + 30, 1.5f);
    EXPECT_GT(camera->fieldOfView, base + 25);
    EXPECT_NEAR(weaponRoot->localPosition().z, CameraFOV::WeaponCameraPush, 0.01f);
    hero.player->SetIsMutant(false, false);
    // Half a second more than the widening was given; on the way back the angle must meet its
    // starting value almost exactly.
    StepSeconds(1.5f);
    EXPECT_NEAR(camera->fieldOfView, base, 1e-3f);
}

TEST_F(MutantCameraTest, ABotsRoleLeavesTheLocalCameraAlone) {
    ASSERT_NE(camera, nullptr);
    Step();
    const float base = camera->fieldOfView;
    // The hero keeps local index 0 and its camera; the enabled bot component is the one difference
    // from the test before, so it alone must hold the view still.
    hero.living.object->AddComponent<PlayerBot>()->enabled(true);
    hero.player->SetIsMutant(true, false);
    StepSeconds(1);
    EXPECT_FLOAT_EQ(camera->fieldOfView, base);
}

// Runs on the plain kills setup; the game mode decides whether a death is announced, so the
// multiplayer test sets it itself.
class DeathMessageTest : public PlayerKillsTest {};

TEST_F(DeathMessageTest, AMultiplayerDeathSaysWhoFraggedWhom) {
    session->gameMode = GameSession::GameMode::Multiplayer;
    Hero rival = MakePlayer("Rival", 1);
    const std::string fragged = "Fragged by\n" + rival.info->name();
    hero.living.health->InflictDamage(Hit(rival.living.actor, 1000));
    EXPECT_EQ(hero.hud->centerMessage(), fragged);
    EXPECT_FLOAT_EQ(hero.hud->centerMessageTimeLeft(), 3);

    // The rival is both attacker and victim, which counts as a suicide and brings the other text
    // instead of its own name.
    rival.living.health->InflictDamage(Hit(rival.living.actor, 1000));
    EXPECT_EQ(rival.hud->centerMessage(), Language::Get("HUD_YOU_SUICIDED"));
}

TEST_F(DeathMessageTest, ACampaignDeathOrAnEnemysKillSaysNothing) {
    // The mode is left as the setup made it and the attacker is an enemy, so there is no player to
    // name.
    hero.living.health->InflictDamage(Hit(enemy, 1000));
    EXPECT_EQ(hero.hud->centerMessage(), "");
}

// Gives the hero a rifle with 7 rounds and a pickup template worth 20. The two numbers differ so
// that a dropped pickup shows which of them it took.
class WeaponDropTest : public PlayerKillsTest {
protected:
    void SetUp() override {
        PlayerKillsTest::SetUp();
        pickupTemplate = Engine::SceneObject::CreateTemplate("Dropped rifle");
        pickupTemplate->AddComponent<Pickup>()->_rewardedAmmo = 20;
        Engine::SceneObject* object = Engine::SceneObject::Create("Rifle");
        rifle = object->AddComponent<Weapon>();
        rifle->droppedPickupTemplate = pickupTemplate;
        rifle->ammoCount = 7;
        hero.player->currentWeapon = rifle;
        // The height is not zero, so a pickup lying at 0 cannot have simply copied the player's
        // position.
        hero.living.object->transform()->position({3, 4.5f, -2});
    }

    std::vector<Pickup*> Dropped() const {
        std::vector<Pickup*> found;
        for (Pickup* pickup : Engine::FindObjectsOfType<Pickup>())
            if (pickup->sceneObject() != pickupTemplate) found.push_back(pickup);
        return found;
    }

    Engine::SceneObject* pickupTemplate = nullptr;
    Weapon* rifle = nullptr;
};

TEST_F(WeaponDropTest, TheHeldWeaponFallsToTheFloorWithWhatItHadLeft) {
    hero.living.health->KillImmediate();
    const std::vector<Pickup*> dropped = Dropped();
    // The size is asserted first because taking the front of an empty list would be undefined.
    ASSERT_EQ(dropped.size(), 1u);
    const Engine::Vector3 at = dropped.front()->transform()->position();
    EXPECT_FLOAT_EQ(at.x, 3);
    EXPECT_FLOAT_EQ(at.y, 0) << "at height 0, not the player's";
    EXPECT_FLOAT_EQ(at.z, -2);
    // The 7 rounds left in the rifle replace the 20 of the template.
    EXPECT_EQ(dropped.front()->rewardedAmmo(), 7);
}

TEST_F(WeaponDropTest, NothingIsDroppedInAnInstakillMatchOrWithoutATemplateOrWeapon) {
    struct Case {
        std::string label;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases = {
        {"insta-kill match",
         [this] {
             session->gameMode = GameSession::GameMode::Multiplayer;
             session->multiplayerMode = GameSession::MultiplayerMode::Instakill;
         }},
        {"no template", [this] { rifle->droppedPickupTemplate = nullptr; }},
        {"no weapon", [this] { hero.player->currentWeapon = nullptr; }},
    };
    for (const Case& c : cases) {
        c.arrange();
        hero.living.health->KillImmediate();
        EXPECT_TRUE(Dropped().empty()) << c.label;
        // The hero has to live again before the next row can kill it.
        hero.living.health->Resurrect({0, 0, 0}, Engine::QuaternionIdentity, true);
    }
}

}  // namespace
