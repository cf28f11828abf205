// The device stand-ins: the video player's preparation, playback on the unscaled clock and its reports, and the
// expansion content that brings the start-up marker once it is present.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TextAsset.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/platform/AndroidJava.h"
#include "engine/platform/Device.h"
#include "engine/platform/VideoPlayer.h"
#include "engine/testing/EngineTest.h"

namespace {

using Engine::VideoPlayer;

// Records every "OnApplicationPause" it hears, with the frame it came in.
class PauseListener : public Engine::Behaviour {
public:
    // Gives entries such as "3 paused", so a test can check the frame and the order in one
    // comparison.
    void OnApplicationPause(bool paused) {
        heard.push_back(std::to_string(Engine::Time::frameCount()) + (paused ? " paused" : " resumed"));
    }
    static const Engine::TypeInfo& Type() {
        // The method overrides nothing, so registering it under its message name is what lets the
        // engine reach it.
        static const auto info = Engine::TypeInfo::Define<PauseListener, Engine::Behaviour>("PauseListener")
                                     .Message("OnApplicationPause", &PauseListener::OnApplicationPause);
        return info;
    }
    // Static, so it outlives the listener and the test; whoever uses it clears it first.
    static inline std::vector<std::string> heard;
};

class DeviceStandInsTest : public Engine::Testing::EngineTest {
protected:
    // A player on a fresh object, reporting into `events`.
    VideoPlayer* MakePlayer(Engine::VideoClip* clip) {
        // The listeners capture the fixture and append to its events, which each test compares as
        // one ordered list.
        VideoPlayer* player = Engine::SceneObject::Create("Player")->AddComponent<VideoPlayer>();
        player->clip = clip;
        player->prepareCompleted.AddListener([this](VideoPlayer*) { events.push_back("prepared"); });
        player->started.AddListener([this](VideoPlayer*) { events.push_back("started"); });
        player->loopPointReached.AddListener([this](VideoPlayer*) { events.push_back("end"); });
        player->errorReceived.AddListener(
            [this](VideoPlayer*, std::string message) { events.push_back("error: " + message); });
        return player;
    }

    // Each path must be new, since the Add is expected to succeed. Resources owns the clip from
    // then on, and the returned pointer is valid only as long as Resources keeps it.
    static Engine::VideoClip* Clip(const std::string& path, float length, bool decodable = true) {
        auto clip = std::make_unique<Engine::VideoClip>();
        clip->length = length;
        clip->decodable = decodable;
        // Taken before the move, which leaves clip null.
        Engine::VideoClip* raw = clip.get();
        EXPECT_TRUE(Engine::Resources::Add(path, std::move(clip)));
        return raw;
    }

    std::vector<std::string> events;
};

TEST_F(DeviceStandInsTest, AVideoIsPreparedStartedAndEndsAfterItsLengthOfRealTime) {
    VideoPlayer* player = MakePlayer(Clip("Movies/Short", 0.5f));
    player->Play();
    EXPECT_FALSE(player->isPrepared()) << "preparing takes a frame";
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started"}));
    EXPECT_TRUE(player->isPrepared());
    EXPECT_TRUE(player->isPlaying());

    Engine::Time::timeScale(0);  // a paused game does not hold a movie
    // The half second is 30 frames of 1/60 s. The frame that prepared the video did not advance
    // it, so 29 more frames put it at 29/60, about 0.483 s, and the next one reaches the end.
    Step(29);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->time(), 29.0 / 60, 1e-4);
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started", "end"}));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(player->isPrepared()) << "an ended movie stays prepared";
    // An ended video must not report again while it sits at its end.
    Step(30);
    EXPECT_EQ(events.size(), 3u) << "the end is reported once";

    // Stopping, unlike reaching the end, drops the preparation and rewinds to 0.
    player->Stop();
    EXPECT_FALSE(player->isPrepared());
    EXPECT_EQ(player->time(), 0);
}

TEST_F(DeviceStandInsTest, ALoopingVideoReportsEachEndAndPlaysOn) {
    VideoPlayer* player = MakePlayer(Clip("Movies/Loop", 0.25f));
    player->isLooping = true;
    player->Play();
    // One frame prepares, then 35 play. At 0.25 s, or 15 frames, a loop, the ends fall at frames
    // 15 and 30, leaving 5 frames, about 0.083 s, into the third loop.
    Step(1 + 35);
    EXPECT_EQ(std::count(events.begin(), events.end(), "end"), 2);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_LT(player->time(), 0.25);
}

TEST_F(DeviceStandInsTest, AVideoThatCannotPlayReportsAnErrorWhenPrepared) {
    struct Case {
        const char* name;
        bool hasClip;
        float length;
        bool decodable;
        const char* error;
    };
    // The length that is not a number has its own case because every ordered comparison with it is
    // false, so a plain test for zero or less would let it through.
    const Case cases[] = {
        {"no clip", false, 1, true, "no clip"},
        {"a clip of no length", true, 0, true, "holds no frames"},
        {"a clip of a length that is not a number", true, std::numeric_limits<float>::quiet_NaN(), true,
         "holds no frames"},
        {"a clip the device cannot decode", true, 1, false, "cannot be decoded"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // The running index gives each clip its own path: Movies/Bad0, Bad1 and Bad2. The case
        // without a clip uses none.
        Engine::VideoClip* clip =
            c.hasClip ? Clip("Movies/Bad" + std::to_string(index++), c.length, c.decodable) : nullptr;
        VideoPlayer* player = MakePlayer(clip);
        player->Play();
        // More frames than preparing needs, so an error repeated on every frame would show up as
        // extra events.
        Step(3);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_NE(events[0].find(c.error), std::string::npos) << events[0];
        EXPECT_FALSE(player->isPrepared());
        EXPECT_FALSE(player->isPlaying());
    }
}

TEST_F(DeviceStandInsTest, AudioTracksOutsideTheTableAreIgnored) {
    VideoPlayer* player = MakePlayer(nullptr);
    auto* source = player->sceneObject()->AddComponent<Engine::AudioSource>();
    // The two values just outside the valid range, which runs from 0 to MaxAudioTracks - 1.
    for (int track : {-1, VideoPlayer::MaxAudioTracks}) {
        player->SetTargetAudioSource(track, source);
        player->EnableAudioTrack(track, true);
        EXPECT_EQ(player->GetTargetAudioSource(track), nullptr);
        EXPECT_FALSE(player->IsAudioTrackEnabled(track));
    }
    // A track inside the range does keep its source, so the null results above come from the range
    // check.
    player->SetTargetAudioSource(0, source);
    EXPECT_EQ(player->GetTargetAudioSource(0), source);
}

TEST_F(DeviceStandInsTest, TheExpansionContentBringsItsMarkerWhenPresent) {
    EXPECT_TRUE(Engine::ExpansionContent::present()) << "a device has its content unless told otherwise";
    EXPECT_FALSE(Engine::ExpansionContent::mounted()) << "nothing is mounted before the first frame";
    Step();
    EXPECT_TRUE(Engine::ExpansionContent::mounted());
    EXPECT_NE(Engine::Resources::Load<Engine::TextAsset>(Engine::ExpansionContent::MarkerPath), nullptr);
    // Has no effect after mounting, as the next check shows; the content can only be taken away
    // before the first frame.
    Engine::ExpansionContent::present(false);
    EXPECT_TRUE(Engine::ExpansionContent::present()) << "mounted content stays for the run";

    // Starts a new run with nothing mounted, so that marking the content absent takes hold this
    // time.
    Restart();
    Engine::ExpansionContent::present(false);
    // Ten frames rather than one, to show that absent content does not mount later by itself.
    Step(10);
    EXPECT_FALSE(Engine::Resources::Exists(Engine::ExpansionContent::MarkerPath));
    Engine::ExpansionContent::present(true);
    EXPECT_FALSE(Engine::Resources::Exists(Engine::ExpansionContent::MarkerPath)) << "it mounts with the next frame";
    Step();
    EXPECT_TRUE(Engine::Resources::Exists(Engine::ExpansionContent::MarkerPath));
}

// The platform's move to the back and the return reach every object as "OnApplicationPause" at the start of the
// next frame, true then false, once each; the activity's own "moveTaskToBack" is the same move.
TEST_F(DeviceStandInsTest, TheTaskGoingToTheBackAndReturningPausesAndResumesEveryObjectOnce) {
    Engine::RegisterType<PauseListener>();
    PauseListener::heard.clear();
    Engine::SceneObject::Create("Listener")->AddComponent<PauseListener>();
    Step(2);  // frame 2 has run
    Engine::PlayerActivity::ReturnToFront();  // already in front: nothing
    Engine::PlayerActivity::MoveToBack();
    Engine::PlayerActivity::MoveToBack();  // counted, but it is there already
    EXPECT_TRUE(Engine::PlayerActivity::inBackground());
    // Both moves to the back are counted, though only the first changes the state and only one
    // pause is heard.
    EXPECT_EQ(Engine::PlayerActivity::backgroundRequests(), 2);
    EXPECT_TRUE(PauseListener::heard.empty()) << "heard with the next frame";
    Step();
    Engine::PlayerActivity::ReturnToFront();
    EXPECT_FALSE(Engine::PlayerActivity::inBackground());
    // The return is heard in frame 4. Frames 5 and 6 run in silence, which shows that it is not
    // repeated and makes the next frame 7.
    Step(3);
    EXPECT_EQ(PauseListener::heard, (std::vector<std::string>{"3 paused", "4 resumed"}));

    // Back and front within one frame: both, in their order.
    PauseListener::heard.clear();
    const Engine::AndroidJavaClass player(Engine::PlayerActivity::ClassName);
    const auto activity =
        player.GetStatic<std::shared_ptr<Engine::AndroidJavaObject>>(Engine::PlayerActivity::CurrentActivityField);
    ASSERT_NE(activity, nullptr);
    // Takes the route the game's Java calls take, by method name on the current activity, and must
    // leave the same state as MoveToBack.
    EXPECT_TRUE(activity->Call<bool>("moveTaskToBack", true));
    Engine::PlayerActivity::ReturnToFront();
    Step();
    EXPECT_EQ(PauseListener::heard, (std::vector<std::string>{"7 paused", "7 resumed"}));
}

}  // namespace
