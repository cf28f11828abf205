// The boot scene's movie player: a clip named before its first dot plays into the scene's render texture with its
// sound on the object's source until it ends; a double tap within the window cancels a cancellable movie; the movie
// sits centred in the safe area with the backdrop over the whole screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/platform/VideoPlayer.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Texture.h"
#include "services/MovieManager.h"
#include "tests/services/StartUpSceneTest.h"

namespace {

using Engine::LogLevel;

// Passed as the backdrop colour in every call here; the first test reads the same value back from
// camera1.
const Engine::Color Black{0, 0, 0, 1};

// Each test loads the boot scene, adds its own clip to the resources and drives the scene's movie
// player frame by frame. Frames are a sixtieth of a second, so waits are written as frame counts.
class MovieManagerTest : public StartUpSceneTest {
protected:
    void SetUp() override {
        StartUpSceneTest::SetUp();
        Engine::ExpansionContent::present(false);  // the start-up scene stays while the movie plays
    }

    // The raw pointer is taken before the move, because the resources own the clip afterwards. The
    // path has no file ending, as the movie player looks a clip up by what stands before the first
    // dot. The length is in seconds.
    static Engine::VideoClip* AddClip(const std::string& path, float length, bool decodable = true) {
        auto clip = std::make_unique<Engine::VideoClip>();
        clip->length = length;
        clip->decodable = decodable;
        Engine::VideoClip* raw = clip.get();
        EXPECT_TRUE(Engine::Resources::Add(path, std::move(clip)));
        return raw;
    }

    // Null when the scene has no such object or component, so the tests assert on it before use.
    MovieManager* Movie() { return On<MovieManager>("Movie"); }

    // Only queues the touch; the game sees it at the next Step. Release uses the same finger and
    // position, so the two make one complete tap.
    static void Tap() {
        Engine::Input::QueueTouch({0, {100, 100}, Engine::TouchPhase::Began});
    }
    static void Release() {
        Engine::Input::QueueTouch({0, {100, 100}, Engine::TouchPhase::Ended});
    }
};

// "Movies/Intro.1080p.mp4" has two dots; cutting at the last one would leave "Movies/Intro.1080p",
// which is not in the resources, and the call would return false.
TEST_F(MovieManagerTest, PlaysTheClipNamedBeforeTheFirstDotUntilItEnds) {
    LoadBoot();
    Engine::VideoClip* clip = AddClip("Movies/Intro", 1.0f);
    MovieManager* movie = Movie();
    ASSERT_NE(movie, nullptr) << "the boot scene places the movie player";

    EXPECT_TRUE(movie->PlayFullScreenMovie("Movies/Intro.1080p.mp4", Black, false));
    EXPECT_TRUE(movie->Playing());
    const Engine::VideoPlayer* player = movie->videoPlayer.get();
    ASSERT_NE(player, nullptr);
    // The player is added to the movie's own object, next to the audio source that it is given as
    // its output for track 0.
    EXPECT_EQ(player->sceneObject(), movie->sceneObject());
    EXPECT_EQ(player->clip.get(), clip);
    EXPECT_EQ(player->renderMode, Engine::VideoRenderMode::RenderTexture);
    ASSERT_NE(movie->texture.get(), nullptr) << "the scene gives the movie its render texture";
    EXPECT_EQ(player->targetTexture.get(), movie->texture.get());
    EXPECT_EQ(player->GetTargetAudioSource(0), movie->GetComponent<Engine::AudioSource>());
    EXPECT_TRUE(player->IsAudioTrackEnabled(0));
    EXPECT_EQ(movie->camera1->backgroundColor, Black);
    EXPECT_TRUE(log().Contains("Force refresh of audio settings"));

    // 50 frames are 0.83 s, short of the one-second clip. The 15 after them make 1.08 s, which
    // leaves a few frames' slack for the player to start.
    Step(50);
    EXPECT_TRUE(movie->Playing());
    EXPECT_TRUE(player->isPlaying());
    Step(15);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(movie->Playing()) << "a prepared player that stopped playing has ended its movie";
    EXPECT_FALSE(movie->error);
}

// Covers the two ways a movie can fail: no clip under the name, which the return value tells at
// once, and a clip that is found but fails later, which only the error flag tells.
TEST_F(MovieManagerTest, NothingToPlayStartsNothingButAddsAPlayer) {
    LoadBoot();
    AddClip("Movies/Broken", 3.0f, false);
    MovieManager* movie = Movie();
    ASSERT_NE(movie, nullptr);

    for (const char* name : {"", "Movies/Missing.mp4"}) {
        SCOPED_TRACE(name);
        // Counted anew for each name, since the player added by one failed call is still on the
        // object at the next.
        const auto before = movie->sceneObject()->GetComponents<Engine::VideoPlayer>().size();
        EXPECT_FALSE(movie->PlayFullScreenMovie(name, Black, true));
        EXPECT_FALSE(movie->Playing());
        EXPECT_EQ(movie->sceneObject()->GetComponents<Engine::VideoPlayer>().size(), before + 1);
    }

    // A clip the device cannot decode starts, and the player's error ends it.
    EXPECT_TRUE(movie->PlayFullScreenMovie("Movies/Broken.mp4", Black, false));
    // The clip exists, so the call returned true; the failure shows only once frames have run. It
    // must clear Playing as well as set error, or a caller waiting for the movie to end would wait
    // for good.
    Step(2);
    EXPECT_TRUE(movie->error);
    EXPECT_FALSE(movie->Playing());
    EXPECT_TRUE(log().Contains("cannot be decoded", LogLevel::Warning));
}

// The cases put the limit between 0.25 s, which cancels, and 0.4 s, which does not. The third taps
// fast enough but on a movie started as not cancellable, so only that flag keeps it playing.
TEST_F(MovieManagerTest, ADoubleTapWithinTheWindowCancelsACancellableMovie) {
    struct Case {
        const char* name;
        bool cancellable;
        int framesBetweenTaps;
        bool stillPlaying;
    };
    const std::vector<Case> cases = {
        {"taps 0.25 s apart", true, 15, false},
        {"taps 0.4 s apart", true, 24, true},
        {"taps 0.1 s apart on a movie that cannot be cancelled", false, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not per case, so after the restart the case sets the asset
        // root, the missing content, the scene and the clip again. Three parent_path calls lead
        // from this file past services and tests to the folder that holds assets.
        Restart();
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                   "assets");
        Engine::ExpansionContent::present(false);
        LoadBoot();
        AddClip("Movies/Intro", 10.0f);
        MovieManager* movie = Movie();
        ASSERT_NE(movie, nullptr);
        ASSERT_TRUE(movie->PlayFullScreenMovie("Movies/Intro.mp4", Black, c.cancellable));
        Step(2);

        Tap();
        Step();
        EXPECT_EQ(movie->tapCount, 1);
        Release();
        // The first tap was seen in the Step above and the second is seen in the Step below, so
        // waiting one frame less puts them exactly framesBetweenTaps apart: for 15, 14 frames here
        // and one there, 0.25 s.
        Step(c.framesBetweenTaps - 1);
        Tap();
        Step();
        Release();
        Step(2);
        EXPECT_EQ(movie->Playing(), c.stillPlaying);
        EXPECT_EQ(movie->videoPlayer->isPlaying(), c.stillPlaying) << "a cancelled movie stops its player";
    }
}

// Screen, safe area and the sizes worked out by hand: the movie camera's view is 10 high, the movie 16:9.
TEST_F(MovieManagerTest, TheMovieSitsCentredInTheSafeAreaAndTheBackdropCoversTheScreen) {
    // With a view 10 high, a pixel is 10/height units. Notch: the safe area's centre is at x = 100
    // + 1150 = 1250, 50 pixels right of the screen's 1200, and 50 * 10 / 1080 = 0.462963. Bottom
    // bar: 1020 pixels are 9.444444 units high, and 16/9 of that is 16.790123 wide. On 4:3 the
    // view is 13.333333 wide, so the width limits the movie and its height is 13.333333 * 9 / 16 =
    // 7.5.
    struct Case {
        const char* name;
        int width, height;
        Engine::Rect safeArea;
        Engine::Vector3 scale, position, backdrop;
    };
    const std::vector<Case> cases = {
        {"a notch on the left", 2400, 1080, {100, 0, 2300, 1080}, {17.777778f, 10, 0.1f}, {0.462963f, 0, 0.1f},
         {22.222222f, 10, 0.1f}},
        {"a bar along the bottom", 1920, 1080, {0, 60, 1920, 1020}, {16.790123f, 9.444444f, 0.1f},
         {0, 0.277778f, 0.1f}, {17.777778f, 10, 0.1f}},
        {"a 4:3 screen, the movie as wide as the screen", 2048, 1536, {0, 0, 2048, 1536}, {13.333333f, 7.5f, 0.1f},
         {0, 0, 0.1f}, {13.333333f, 10, 0.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                   "assets");
        Engine::ExpansionContent::present(false);
        LoadBoot(c.width, c.height, c.safeArea);
        AddClip("Movies/Intro", 10.0f);
        MovieManager* movie = Movie();
        ASSERT_NE(movie, nullptr);
        ASSERT_TRUE(movie->PlayFullScreenMovie("Movies/Intro", Black, false));
        // Read without a Step in between, so the placement has to be done by the time the call
        // returns.
        const Engine::Vector3 scale = movie->foreground->localScale();
        const Engine::Vector3 position = movie->foreground->localPosition();
        const Engine::Vector3 backdrop = movie->background->localScale();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(scale[axis], c.scale[axis], 1e-4f) << "scale " << axis;
            EXPECT_NEAR(position[axis], c.position[axis], 1e-4f) << "position " << axis;
            EXPECT_NEAR(backdrop[axis], c.backdrop[axis], 1e-4f) << "backdrop " << axis;
        }
    }
}

}  // namespace
