// Clips read from their files: the clip player's listed clips become its states, put in order before they play.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "engine/animation/Animation.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/EngineTest.h"

namespace {

using Engine::AnimationClip;
using Engine::Vector3;

// Takes clips from JSON text to a moving bone. SetUp writes the files under a temporary Resources
// folder and makes it the root, Player loads them into a player's clip list, and activating the
// player turns the list into states. The tests then play those states or look at the loaded data.
// The last test skips files and player and calls Settle directly on clips built in code.
class ClipFileTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        const std::filesystem::path assets = dataFolder() / "assets";
        std::filesystem::create_directories(assets / "Resources" / "Animations");
        Engine::Resources::SetRoot(assets);
        // Both the events and the keys are listed latest first, while Still below is in order, so
        // the warning can be expected for one clip and ruled out for the other.
        Write("Rise", R"({"type": "AnimationClip", "length": 2, "wrapMode": "ClampForever",
            "events": [{"time": 1.5, "functionName": "Late"}, {"time": 0.5, "functionName": "Early"}],
            "tracks": [{"bone": "Leaf", "keys": [{"time": 2, "position": {"x": 0, "y": 4, "z": 0}},
                                                 {"time": 0, "position": {"x": 0, "y": 0, "z": 0}}]}]})");
        Write("Still", R"({"type": "AnimationClip", "length": 1,
            "tracks": [{"bone": "Leaf", "keys": [{"time": 0, "position": {"x": 1, "y": 0, "z": 0}}]}]})");
    }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the text is
        // written out before anything loads it.
        std::ofstream(dataFolder() / "assets" / "Resources" / "Animations" / (name + ".json")) << text;
    }

    // A player with a "Leaf" bone whose clips are listed before it wakes, as a scene file lists them.
    Engine::Animation* Player(std::initializer_list<const char*> paths) {
        Engine::SceneObject* root = Engine::SceneObject::Create("Door");
        // Kept inactive until the list is filled, because the listed clips become states when the
        // player wakes.
        root->SetActive(false);
        leaf = Engine::SceneObject::Create("Leaf")->transform();
        leaf->SetParent(root->transform(), false);
        auto* player = root->AddComponent<Engine::Animation>();
        player->playAutomatically = false;
        // A path that cannot be loaded still adds an entry, so the player has to cope with one
        // that holds no clip.
        for (const char* path : paths) player->clips.emplace_back(Engine::Resources::Load<AnimationClip>(path));
        root->SetActive(true);
        return player;
    }

    // Null until Player has been called, which makes a new bone each time.
    Engine::Transform* leaf = nullptr;
};

TEST_F(ClipFileTest, ListedClipFilesBecomeStatesByTheirNamesAndPlayInOrder) {
    Engine::Animation* player = Player({"Animations/Rise", "Animations/Still"});
    ASSERT_EQ(player->GetClipCount(), 2);
    AnimationClip* rise = player->GetClip("Rise");
    ASSERT_NE(rise, nullptr);
    EXPECT_FLOAT_EQ(rise->length, 2);
    EXPECT_EQ(rise->wrapMode, Engine::WrapMode::ClampForever);
    ASSERT_EQ(rise->events.size(), 2u);
    EXPECT_EQ(rise->events[0].functionName, "Early") << "events in time order";
    ASSERT_EQ(rise->tracks.size(), 1u);
    EXPECT_EQ(rise->tracks[0].keys.front().time, 0.0f) << "keys in time order";
    EXPECT_TRUE(log().Contains("Rise was put in order", Engine::LogLevel::Warning));
    EXPECT_FALSE(log().Contains("Still was put in order", Engine::LogLevel::Warning));

    ASSERT_TRUE(player->Play("Rise"));
    // 60 steps are 1 second of a 2-second rise from 0 to 4, so y is about 2. One step moves it by
    // 4 / 120 = 0.033, and the tolerance allows for about three.
    Step(60);
    EXPECT_NEAR(leaf->localPosition().y, 2, 0.1f) << "half way along the sorted keys";
    // 2.5 seconds in all, past the end at 2: ClampForever holds the last key and the state still
    // counts as playing.
    Step(90);
    EXPECT_FLOAT_EQ(leaf->localPosition().y, 4) << "clamped at its end";
    EXPECT_TRUE(player->IsPlaying("Rise"));
}

TEST_F(ClipFileTest, AMissingClipFileLeavesNoStateAndTheOthersStay) {
    Engine::Animation* player = Player({"Animations/Nowhere", "Animations/Still"});
    EXPECT_EQ(player->GetClipCount(), 1);
    EXPECT_NE(player->GetClip("Still"), nullptr);
}

TEST_F(ClipFileTest, SettlingPutsAClipInOrderAndDropsWhatIsNotANumber) {
    // No comparison with NaN is true, so a key time like this has no place in a sorted track and
    // must be dropped instead of sorted.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float length;
        std::vector<Engine::Keyframe> keys;
        bool settled;        // already in order
        float lengthAfter;
        std::size_t keysAfter;
    };
    // All zero, so it has no direction that normalizing could recover.
    const Engine::Quaternion none{0, 0, 0, 0};
    const Case cases[] = {
        {"in order", 1, {{0, Vector3(0), Engine::QuaternionIdentity}, {1, Vector3(1), Engine::QuaternionIdentity}},
         true, 1, 2},
        {"keys out of order", 1, {{1, Vector3(1), Engine::QuaternionIdentity}, {0, Vector3(0), Engine::QuaternionIdentity}},
         false, 1, 2},
        {"a negative length", -3, {}, false, 0, 0},
        {"a length not a number", nan, {}, false, 0, 0},
        {"a key time not a number", 1, {{nan, Vector3(0), Engine::QuaternionIdentity}, {1, Vector3(1), Engine::QuaternionIdentity}},
         false, 1, 1},
        {"a key place not a number", 1, {{0, Vector3(nan), Engine::QuaternionIdentity}}, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimationClip clip("Clip", c.length);
        clip.tracks.push_back({"Leaf", c.keys});
        // Settle returns true only when it found nothing to change, which is why the second call
        // below must return true for every row.
        EXPECT_EQ(clip.Settle(), c.settled);
        EXPECT_EQ(clip.length, c.lengthAfter);
        // Asserted, not just expected, as the loop below relies on the track. Sorting keeps both
        // keys, while a NaN time or position costs the key that holds it.
        ASSERT_EQ(clip.tracks[0].keys.size(), c.keysAfter);
        for (std::size_t i = 1; i < clip.tracks[0].keys.size(); ++i)
            EXPECT_LE(clip.tracks[0].keys[i - 1].time, clip.tracks[0].keys[i].time);
        EXPECT_TRUE(clip.Settle()) << "a settled clip stays as it is";
    }
    AnimationClip turned("Turned", 1);
    turned.tracks.push_back({"Leaf", {{0, Vector3(0), none}}});
    turned.Settle();
    // Unlike a key with a NaN, this one is kept and only its rotation is replaced.
    EXPECT_EQ(turned.tracks[0].keys[0].rotation, Engine::QuaternionIdentity) << "a rotation of no length turns nothing";
}

}  // namespace
