// Split-screen audio: the mapping onto the one listener, positional sources that sound only while enabled, volumes
// with the menus' adjustment, banks and the audible range of pooled one-shots.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "audio/MultiAudioListener.h"
#include "audio/MultiAudioManager.h"
#include "audio/MultiAudioSource.h"
#include "audio/MultiSoundBank.h"
#include "engine/audio/AudioLog.h"
#include "engine/core/Random.h"
#include "engine/rendering/Camera.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "framework/LayerPresets.h"
#include "tests/audio/AudioWorld.h"

namespace {

// Drives the split-screen audio components through a running engine, one frame per Step, and reads
// the outcome from the platform sources, the pooled channels and the audio log. A position passes
// through the nearest enabled listener into that listener's own axes and is then carried by the
// manager's object, which the fixture places at x = 100. Positional sources own a platform source
// under the manager, while the manager's one-shots borrow channels from the sound manager's pool.
// Most tests create their objects and then Step before asserting, since start-up work happens in
// that frame.
constexpr float Tolerance = 1e-4f;

// Compares each axis with a tolerance, because positions turned through a listener's yaw pick up
// small float errors. The checks don't abort the test, so a wrong vector reports all its bad axes.
void ExpectNear(const Engine::Vector3& actual, const Engine::Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, Tolerance);
    EXPECT_NEAR(actual.y, expected.y, Tolerance);
    EXPECT_NEAR(actual.z, expected.z, Tolerance);
}

class MultiAudioTest : public AudioWorld {
protected:
    // The base SetUp must come first: it starts the engine and makes the channel template that
    // MakeManager hands to the sound manager.
    void SetUp() override {
        AudioWorld::SetUp();
        sounds = MakeManager(4);
        Engine::SceneObject* object = Engine::SceneObject::Create("Split audio");
        // The offset tells the two spaces apart: a sound 5 m ahead of a listener at the origin has
        // local position (0, 0, 5) under this object but world position (100, 0, 5).
        object->transform()->position(Engine::Vector3(100, 0, 0));
        manager = object->AddComponent<MultiAudioManager>();
    }

    // Yaw turns about the vertical axis: 0 faces +z, 90 faces +x and 180 faces -z. Expected
    // positions in the tests are worked out from these directions.
    MultiAudioListener* Listener(const Engine::Vector3& position, float yawDegrees) {
        Engine::SceneObject* camera = Engine::SceneObject::Create("Camera");
        camera->transform()->position(position);
        camera->transform()->eulerAngles(Engine::Vector3(0, yawDegrees, 0));
        return camera->AddComponent<MultiAudioListener>();
    }

    // The object is inactive while the component is added, so the clip is already set when
    // activation wakes it. Start still needs a Step from the caller.
    MultiAudioSource* Source(const std::string& name, Engine::AudioClip* clip, const Engine::Vector3& position) {
        Engine::SceneObject* object = Engine::SceneObject::Create(name);
        object->transform()->position(position);
        object->SetActive(false);
        auto* source = object->AddComponent<MultiAudioSource>();
        source->_clip = clip;
        object->SetActive(true);
        return source;
    }

    TovikSoundManager* sounds = nullptr;
    MultiAudioManager* manager = nullptr;
};

TEST_F(MultiAudioTest, APointIsHeardWhereItLiesFromTheNearestEnabledListener) {
    const Engine::Vector3 point(1, 0, 2);
    // With no listener the point comes back as it is, without even the manager's offset of 100.
    ExpectNear(manager->ConvertWorldToAudioPosition(point), point);  // nobody listens yet

    MultiAudioListener* facingRight = Listener({0, 0, 0}, 90);
    MultiAudioListener* facingBack = Listener({10, 0, 0}, 180);
    Step();
    ASSERT_EQ(manager->listeners().size(), 2u);
    // From the first listener the point is one metre ahead and two to the left; the manager's object carries it.
    ExpectNear(manager->ConvertWorldToAudioPosition(point), Engine::Vector3(98, 0, 1));
    // Nearer the second: (9, 0, 1) is one metre right of it and one behind, seen facing back.
    ExpectNear(manager->ConvertWorldToAudioPosition({9, 0, 1}), Engine::Vector3(101, 0, -1));
    // A tie goes to the listener registered first.
    EXPECT_EQ(manager->NearestListener({5, 0, 0}), facingRight);

    facingRight->enabled(false);
    EXPECT_EQ(manager->NearestListener(point), facingBack);
    facingBack->enabled(false);
    ExpectNear(manager->ConvertWorldToAudioPosition(point), point);

    // Re-enabled first, so that destruction and not the earlier disabling is what is tested. The
    // one left in the list is facingBack, still disabled: a disabled listener keeps its entry and
    // is passed over only in the search for the nearest.
    facingRight->enabled(true);
    Engine::Object::Destroy(facingRight->sceneObject());
    Step();
    EXPECT_EQ(manager->listeners().size(), 1u);
}

// The name is read with no Step in between, so the number has to be in place as soon as the
// component is added. A name such as "Camera-37" yields -37 from the text after its first six
// characters; with no number there, stoi would throw and fail the test.
TEST_F(MultiAudioTest, AListenerNameGetsANumberFromMinusOneHundredToNinetyNine) {
    for (int i = 0; i < 50; ++i) {
        const std::string name = Listener({0, 0, 0}, 0)->sceneObject()->name();
        ASSERT_EQ(name.rfind("Camera", 0), 0u);
        const int number = std::stoi(name.substr(6));
        EXPECT_GE(number, -100);
        EXPECT_LE(number, 99);
    }
}

TEST_F(MultiAudioTest, ASourceSleepsAfterStartAndSoundsWhileItPlaysOrItsTimeRuns) {
    Engine::AudioClip* clip = Clip("Growl", 0.5f);
    MultiAudioSource* source = Source("Walker", clip, {3, 0, 0});
    Step();
    EXPECT_FALSE(source->enabled());
    Engine::AudioSource* platform = source->_audioSource.get();
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->sceneObject()->name(), "Walker - Audio source");
    EXPECT_EQ(platform->transform()->parent(), manager->transform());
    // A sleeping source's platform object is parked far off and inactive until something plays.
    EXPECT_EQ(platform->transform()->localPosition(), Engine::Vector3(500, 500, 500));
    EXPECT_FALSE(platform->sceneObject()->activeSelf());

    Listener({0, 0, 0}, 0);
    Step();
    source->Play();
    EXPECT_TRUE(source->enabled());
    EXPECT_TRUE(source->isPlaying());
    // Play places the sound at once, without waiting for a frame. The listener stands at the
    // origin with no yaw, so the local position equals the world one.
    ExpectNear(platform->transform()->localPosition(), Engine::Vector3(3, 0, 0));
    source->transform()->position(Engine::Vector3(0, 0, 4));
    Step();
    ExpectNear(platform->transform()->localPosition(), Engine::Vector3(0, 0, 4));
    // Forty frames outlast the half-second clip, after which the source disables itself and its
    // platform object.
    Step(40);
    EXPECT_FALSE(source->enabled());
    EXPECT_FALSE(platform->sceneObject()->activeSelf());

    // A 3-second one-shot keeps it awake for 3 s of game time.
    source->PlayOneShot(Clip("Roar", 3));
    // 170 frames fall short of the three seconds and 190 go past them, so the two checks bracket
    // the moment it falls asleep.
    Step(170);
    EXPECT_TRUE(source->enabled());
    Step(20);
    EXPECT_FALSE(source->enabled());

    // Same half-second clip as before, but looped: 120 frames do not put it to sleep, and only
    // Stop does, at once.
    source->loop(true);
    source->Play();
    Step(120);
    EXPECT_TRUE(source->enabled());
    source->Stop();
    EXPECT_FALSE(source->enabled());
    EXPECT_FALSE(source->isPlaying());
}

// A loop set to play on start hums from its first frame and keeps going; switched off it falls silent, and switched
// on again it sounds again.
TEST_F(MultiAudioTest, ASourceSetToPlayOnStartSoundsFromItsFirstFrame) {
    // Built by hand rather than with Source, because the loop and play-on-start flags must also be
    // set before activation.
    Engine::SceneObject* object = Engine::SceneObject::Create("Forcefield");
    object->SetActive(false);
    auto* hum = object->AddComponent<MultiAudioSource>();
    hum->_clip = Clip("Hum", 1);
    hum->_loop = true;
    hum->_playOnStart = true;
    object->SetActive(true);
    Step();
    EXPECT_TRUE(hum->enabled());
    EXPECT_TRUE(hum->isPlaying());
    Step(120);
    EXPECT_TRUE(hum->isPlaying()) << "a loop outlasts its clip";
    hum->enabled(false);
    EXPECT_FALSE(hum->isPlaying());
    hum->enabled(true);
    EXPECT_TRUE(hum->isPlaying());
}

TEST_F(MultiAudioTest, VolumesCarryTheMenusAdjustmentAndTheEffectLevelOnce) {
    Levels(1, 0.5f);
    Engine::AudioClip* clip = Clip("Hum", 1);
    MultiAudioSource* source = Source("Turret", clip, {});
    Step();
    Engine::AudioSource* platform = source->_audioSource.get();
    ASSERT_NE(platform, nullptr);

    // Zero stands for the open menus; it must hold for a source that is started later as well as
    // for one already there.
    manager->gameVolume(0);
    EXPECT_FLOAT_EQ(platform->volume(), 0);
    // Started while the menus are open, it stays silent.
    source->Play();
    EXPECT_FLOAT_EQ(platform->volume(), 0);
    source->PlayOneShot(clip, 1);
    // The one-shot is still logged, so it is silenced by its volume and not skipped.
    EXPECT_FLOAT_EQ(Engine::AudioLog::entries().back().volume, 0);

    manager->gameVolume(1);
    source->volume(0.8f);
    // 0.8 of its own volume times the effect level 0.5 gives 0.4. Lowering the level to 0.25 then
    // brings it to 0.2 without a Step or a new Play.
    EXPECT_FLOAT_EQ(platform->volume(), 0.4f);
    sounds->SoundLevel(0.25f);
    EXPECT_FLOAT_EQ(platform->volume(), 0.2f);

    auto* bank = Engine::SceneObject::Create("Bank")->AddComponent<MultiSoundBank>();
    bank->_clips = {Clip("Tick", 0.2f)};
    bank->volume = 0.5f;
    bank->_minPitch = 0.9f;
    bank->_maxPitch = 1.1f;
    source->PlayOneShot(*bank);
    const auto& played = Engine::AudioLog::entries().back();
    EXPECT_EQ(played.clip, "Tick");
    // 0.8 × 0.25 × 0.5 = 0.1; applying the level twice would give 0.025.
    EXPECT_FLOAT_EQ(played.volume, 0.8f * 0.25f * 0.5f);  // the level once, not squared
    EXPECT_GE(source->pitch(), 0.9f);
    EXPECT_LE(source->pitch(), 1.1f);

    // An empty bank plays nothing by either route, through a source or through the manager, and
    // the log's total shows it.
    const auto count = Engine::AudioLog::totalCount();
    bank->_clips.clear();
    source->PlayOneShot(*bank);
    manager->PlayOneShot(*bank, {}, 10, 0);
    EXPECT_EQ(Engine::AudioLog::totalCount(), count);
}

TEST_F(MultiAudioTest, AOneShotsRangeStaysWithItsSoundNotWithThePooledChannel) {
    Listener({0, 0, 0}, 0);
    Step();
    Engine::AudioClip* clip = Clip("Shot", 0.1f);
    // After the position come volume, pitch, range and delay. With no delay the channel is in use
    // as soon as the call returns, so it can be taken from the back of the used list.
    manager->PlayOneShot(clip, {0, 0, 5}, 0.7f, 1.2f, 12, 0);
    AudioChannelPtr channel = sounds->m_usedChannels.back();
    EXPECT_FLOAT_EQ(channel->m_source->maxDistance, 12);
    ExpectNear(channel->m_source->transform()->position(), Engine::Vector3(100, 0, 5));
    EXPECT_FLOAT_EQ(channel->m_source->pitch(), 1.2f);
    // Long enough for the 0.1-second clip to end and its channel to return to the free list. The
    // loop below relies on that: it would never end if the channel were not there.
    Step(12);
    // The same channel, handed out again for a plain sound, is back at the template's range.
    while (sounds->m_freeChannels.front() != channel) {
        // Moves the front channel to the back until the wanted one leads, since PlaySound hands
        // out the front of the free list.
        sounds->m_freeChannels.push_back(sounds->m_freeChannels.front());
        sounds->m_freeChannels.erase(sounds->m_freeChannels.begin());
    }
    EXPECT_EQ(sounds->PlaySound(clip), channel);
    EXPECT_FLOAT_EQ(channel->m_source->maxDistance, 50);
}

// The lean follows the viewport of the listener that hears the shot. The half starting at x = 0.5,
// or at y = 0.5 when stacked, leans to +0.5 and the other half to -0.5; a full-screen view stays
// centred.
TEST_F(MultiAudioTest, SplitScreenOneShotsLeanToTheirPlayersSideAndTheChannelForgetsIt) {
    struct Case {
        const char* what;
        Engine::Rect first, second;
        float firstLean, secondLean;
    };
    const Case cases[] = {
        {"side by side", {0.5f, 0, 0.5f, 1}, {0, 0, 0.5f, 1}, 0.5f, -0.5f},
        {"stacked", {0, 0.5f, 1, 0.5f}, {0, 0, 1, 0.5f}, 0.5f, -0.5f},
        {"alone", {0, 0, 1, 1}, {0, 0, 1, 1}, 0, 0},
    };
    Engine::AudioClip* clip = Clip("Shot", 0.1f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MultiAudioListener* first = Listener({-10, 0, 0}, 0);
        first->sceneObject()->AddComponent<Engine::Camera>()->rect(c.first);
        MultiAudioListener* second = Listener({10, 0, 0}, 0);
        second->sceneObject()->AddComponent<Engine::Camera>()->rect(c.second);
        // Leaves a single active listener, so the second shot is skipped further down.
        if (std::string(c.what) == "alone") second->sceneObject()->SetActive(false);
        Step();
        // At x = -9 the shot is 1 m from the first listener and 19 m from the second, so the first
        // one's side decides. The later shot at x = 9 mirrors this.
        manager->PlayOneShot(clip, {-9, 0, 0}, 1, 1, 30, 0);
        AudioChannelPtr near = sounds->m_usedChannels.back();
        EXPECT_FLOAT_EQ(near->m_source->panStereo, c.firstLean);
        EXPECT_FLOAT_EQ(near->m_source->spatialBlend, 1);
        if (second->sceneObject()->activeSelf()) {
            manager->PlayOneShot(clip, {9, 0, 0}, 1, 1, 30, 0);
            EXPECT_FLOAT_EQ(sounds->m_usedChannels.back()->m_source->panStereo, c.secondLean);
        }
        Step(12);
        // A channel handed out again for a plain sound is flat and centred, as its template is.
        while (sounds->m_freeChannels.front() != near) {
            sounds->m_freeChannels.push_back(sounds->m_freeChannels.front());
            sounds->m_freeChannels.erase(sounds->m_freeChannels.begin());
        }
        EXPECT_EQ(sounds->PlaySound(clip), near);
        EXPECT_FLOAT_EQ(near->m_source->panStereo, 0);
        EXPECT_FLOAT_EQ(near->m_source->spatialBlend, 0);
        // Both listeners must be gone before the next case, or they would compete for its shots.
        // The frames that follow also let the plain sound end and free its channel.
        Engine::Object::Destroy(first->sceneObject());
        Engine::Object::Destroy(second->sceneObject());
        Step(12);
    }
}

TEST_F(MultiAudioTest, ABankOnItsOwnStreamLeavesTheGamesRandomSequenceAsItWas) {
    auto* own = Engine::SceneObject::Create("Shots")->AddComponent<MultiSoundBank>();
    own->_clips = {Clip("A", 1), Clip("B", 1), Clip("C", 1)};
    own->_minPitch = 0.9f;
    own->_maxPitch = 1.1f;
    own->_ownRandomStream = true;
    // Taken after the bank is set up, so a difference later can come only from the draws in the
    // loop.
    const Engine::Random::State before = Engine::Random::state();
    std::set<Engine::AudioClip*> picked;
    std::set<float> pitches;
    for (int i = 0; i < 20; ++i) {
        picked.insert(own->GetClip());
        pitches.insert(own->GetPitch());
    }
    EXPECT_TRUE(Engine::Random::state() == before);
    EXPECT_EQ(picked.size(), 3u) << "the picks still vary";
    EXPECT_GT(pitches.size(), 10u);
    for (float pitch : pitches) {
        EXPECT_GE(pitch, 0.9f);
        EXPECT_LE(pitch, 1.1f);
    }
    // The counter-check: the same bank, switched to the game's stream, moves the state with a
    // single pick. Without it, the equality above could also hold for a comparison that sees no
    // change.
    own->_ownRandomStream = false;
    own->GetClip();
    EXPECT_FALSE(Engine::Random::state() == before) << "a plain bank draws from the game's sequence";
}

// A bank asked again on the same source within one frame (one blast's pellets, each a hit) adds no second copy; another
// bank on it in that frame, the same bank on another source, and the same bank in the next frame each sound. The
// picks are drawn for every ask, so the game's random sequence runs as it did.
TEST_F(MultiAudioTest, ABankAskedAgainWithinAFrameOnOneSourceSoundsOnce) {
    Listener({0, 0, 0}, 0);
    // Each bank has two clips to choose between and a pitch range 0.2 wide. The clips last a
    // second, so copies from one frame are still counted in the next.
    const auto bank = [this](const char* name, float pitch) {
        auto* made = Engine::SceneObject::Create(name)->AddComponent<MultiSoundBank>();
        made->_clips = {Clip(std::string(name) + "A", 1), Clip(std::string(name) + "B", 1)};
        made->_minPitch = pitch;
        made->_maxPitch = pitch + 0.2f;
        return made;
    };
    MultiSoundBank* injured = bank("Injured", 0.9f);
    // Its range, 1.5 to 1.7, does not overlap the other bank's 0.9 to 1.1, so the pitch on a
    // source tells which bank set it last.
    MultiSoundBank* wake = bank("Wake", 1.5f);
    // No clip of its own: a bank's one-shot brings the clip with it.
    MultiAudioSource* tank = Source("Tank", nullptr, {0, 0, 3});
    MultiAudioSource* trooper = Source("Trooper", nullptr, {0, 0, 4});
    Step();
    const auto sounding = [](const MultiAudioSource* source) { return source->_audioSource->oneShotCount(); };

    tank->PlayOneShot(*injured);
    const float firstPitch = tank->pitch();
    const Engine::Random::State before = Engine::Random::state();
    for (int pellet = 1; pellet < 12; ++pellet) tank->PlayOneShot(*injured);
    EXPECT_EQ(sounding(tank), 1);
    EXPECT_FLOAT_EQ(tank->pitch(), firstPitch) << "the first copy keeps its pitch";
    const Engine::Random::State after = Engine::Random::state();
    // Rewinds to the state after the first ask and repeats the eleven later ones by hand, clip
    // before pitch. Ending in the same state proves that the suppressed asks drew just as much, in
    // the same order.
    Engine::Random::state(before);
    for (int pellet = 1; pellet < 12; ++pellet) {
        injured->GetClip();
        injured->GetPitch();
    }
    EXPECT_TRUE(Engine::Random::state() == after) << "each ask draws its clip and pitch";

    tank->PlayOneShot(*wake);
    trooper->PlayOneShot(*injured);
    EXPECT_EQ(sounding(tank), 2) << "another bank in the same frame";
    EXPECT_EQ(sounding(trooper), 1) << "the same bank on another source";
    // A repeat of the second bank is dropped too, so the rule is not limited to the first bank a
    // source plays in a frame.
    tank->PlayOneShot(*wake);
    EXPECT_EQ(sounding(tank), 2);

    Step();
    tank->PlayOneShot(*injured);
    EXPECT_EQ(sounding(tank), 3) << "the next frame's hit is heard";
    // The pitch is back from the other bank's range, so a copy that sounds does set the pitch,
    // unlike a dropped one.
    EXPECT_GE(tank->pitch(), 0.9f);
    EXPECT_LE(tank->pitch(), 1.1f);
}

TEST_F(MultiAudioTest, ADelayedOneShotIsPlacedWhereThePointWasAtTheCall) {
    MultiAudioListener* listener = Listener({0, 0, 0}, 0);
    Step();
    manager->PlayOneShot(Clip("Echo", 1), {0, 0, 2}, 1, 1, 30, 0.5f);
    // Moved while the half-second delay is running. Converting at the moment of playing would give
    // z = 2 - 10 = -8 instead of 2.
    listener->transform()->position(Engine::Vector3(0, 0, 10));
    Step(40);
    const auto& played = Engine::AudioLog::entries().back();
    EXPECT_EQ(played.clip, "Echo");
    ExpectNear(played.position, Engine::Vector3(100, 0, 2));
}

TEST_F(MultiAudioTest, LoopedMusicPlaysOnTheManagersOwnSourceAtTheMusicLevel) {
    Levels(0.5f, 1);
    manager->PlayLoopedMusic(Clip("Ambience", 10), 0.6f);
    auto* source = manager->GetComponent<Engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->loop);
    // 0.6 × the music level 0.5 = 0.3; the effect level, set to 1, would have left it at 0.6.
    EXPECT_FLOAT_EQ(source->volume(), 0.3f);
    // A null clip stops the music, and the source stays on the manager.
    manager->PlayLoopedMusic(nullptr, 0.6f);
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace

namespace {

class StaticLoopTest : public MultiAudioTest {
protected:
    // Set in the constructor because gtest runs it before SetUp, where the engine is started. The
    // frame length matches the fixed step the test sets, so frames and physics steps keep pace.
    StaticLoopTest() { settings.frameTime = 0.02f; }
};

// Unlike an ordinary play-on-start loop, a static one stays disabled after its first frame. It
// builds a trigger sphere as wide as its range on the sound layer, and a body entering or leaving
// that sphere switches it on and off.
TEST_F(StaticLoopTest, AStaticLoopSoundsOnlyWhileSomethingIsInsideItsRange) {
    Engine::Time::fixedDeltaTime(0.02f);
    Engine::SceneObject* object = Engine::SceneObject::Create("Generator");
    object->SetActive(false);
    auto* loop = object->AddComponent<MultiAudioSource>();
    loop->_clip = Clip("Drone", 1);
    loop->_loop = true;
    loop->_playOnStart = true;
    loop->_static = true;
    loop->_maxDistance = 5;
    object->SetActive(true);
    Step();
    auto* sphere = object->GetComponent<Engine::SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_TRUE(sphere->isTrigger());
    EXPECT_FLOAT_EQ(sphere->radius(), 5);
    EXPECT_EQ(object->layer(), LayerPresets::Sound());
    EXPECT_FALSE(loop->enabled());

    Engine::SceneObject* visitor = Engine::SceneObject::Create("Player");
    visitor->transform()->position(Engine::Vector3(20, 0, 0));
    visitor->AddComponent<Engine::SphereCollider>()->radius(0.5f);
    // Kinematic, so the test alone moves the visitor by setting its position. With radius 0.5 it
    // is clear of the 5 m sphere at x = 20 and well inside at x = 2.
    visitor->AddComponent<Engine::Rigidbody>()->isKinematic(true);
    // Two frames give physics time to notice the new position before the loop's state is read; the
    // same holds after each move below.
    Step(2);
    EXPECT_FALSE(loop->enabled());

    visitor->transform()->position(Engine::Vector3(2, 0, 0));
    Step(2);
    EXPECT_TRUE(loop->enabled());
    EXPECT_TRUE(loop->isPlaying());

    visitor->transform()->position(Engine::Vector3(20, 0, 0));
    Step(2);
    EXPECT_FALSE(loop->enabled());
    EXPECT_FALSE(loop->isPlaying());
}

}  // namespace
