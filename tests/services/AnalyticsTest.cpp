// The analytics front's fan-out to its backends, the logging backend's lines, and the advert component's cycle
// through the service kit.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/PublisherKit.h"
#include "engine/testing/EngineTest.h"
#include "services/Ads.h"
#include "services/Analytics.h"
#include "services/AnalyticsBackendDummy.h"

namespace {

using Engine::LogLevel;

// Records every call it receives, with its name, into a log shared by several backends.
class RecordingBackend : public AnalyticsBackend {
public:
    // The vector is shared with the test and with other recorders, so calls to different backends
    // land in one sequence and their order can be compared.
    RecordingBackend(std::string name, std::shared_ptr<std::vector<std::string>> calls)
        : _name(std::move(name)), _calls(std::move(calls)) {}
    void StartView() override { Add("StartView"); }
    void EndView() override { Add("EndView"); }
    void StartGame() override { Add("StartGame"); }
    void Flush() override { Add("Flush"); }
    void Event(const std::string& eventName, const std::string& group, bool unique) override {
        Add("Event " + eventName + "/" + group + (unique ? " unique" : ""));
    }
    // The level is recorded but the unique flag is not, so the expected lines say nothing about
    // it. The two metrics below leave out the level as well.
    void CounterMetric(const std::string& eventName, const std::string& level, bool) override {
        Add("Counter " + eventName + "/" + level);
    }
    void AverageMetric(const std::string& eventName, const std::string&, double value, bool) override {
        // std::to_string writes a double with six decimals, so 2.5 is expected as 2.500000.
        Add("Average " + eventName + " " + std::to_string(value));
    }
    void RangedMetric(const std::string& eventName, const std::string&, std::int32_t value, bool) override {
        Add("Ranged " + eventName + " " + std::to_string(value));
    }

private:
    void Add(const std::string& call) { _calls->push_back(_name + ": " + call); }
    std::string _name;
    std::shared_ptr<std::vector<std::string>> _calls;
};

class AnalyticsTest : public Engine::Testing::EngineTest {};

TEST_F(AnalyticsTest, WithNoBackendACallOnlyMakesTheFront) {
    EXPECT_FALSE(Analytics::hasInstance());
    // Clearing comes first on purpose: once the Event below has made the front, it could no longer
    // be seen whether clearing makes one.
    Analytics::ClearBackends();
    EXPECT_FALSE(Analytics::hasInstance()) << "clearing never makes the front";
    Analytics::Event("SinglePlayerGame:Easy", "", false);
    ASSERT_TRUE(Analytics::hasInstance());
    EXPECT_EQ(Analytics::instance()->sceneObject()->transform()->parent()->sceneObject()->name(), "_Singletons");
}

TEST_F(AnalyticsTest, EveryCallReachesEachBackendInRegistrationOrder) {
    auto calls = std::make_shared<std::vector<std::string>>();
    // Registering starts the view on the new backend alone. The expected list has one StartView
    // for a and one for b, so adding b does not start a's view again.
    Analytics::RegisterBackend(std::make_shared<RecordingBackend>("a", calls));
    Analytics::RegisterBackend(std::make_shared<RecordingBackend>("b", calls));
    Analytics::StartGame();
    Analytics::Event("CoopGame:Hard", "g", true);
    Analytics::CounterMetric("kills", "E1M1", false);
    Analytics::AverageMetric("time", "E1M1", 2.5, false);
    Analytics::RangedMetric("score", "E1M1", 7, false);
    Analytics::Flush();
    // Clearing ends the view on each backend before letting it go, which is where the last two
    // expected lines come from. The StartGame after it must leave no trace.
    Analytics::ClearBackends();
    Analytics::StartGame();
    // The pairs alternate between a and b: each call goes through all the backends before the next
    // one begins.
    const std::vector<std::string> expected{
        "a: StartView", "b: StartView",
        "a: StartGame", "b: StartGame",
        "a: Event CoopGame:Hard/g unique", "b: Event CoopGame:Hard/g unique",
        "a: Counter kills/E1M1", "b: Counter kills/E1M1",
        "a: Average time 2.500000", "b: Average time 2.500000",
        "a: Ranged score 7", "b: Ranged score 7",
        "a: Flush", "b: Flush",
        "a: EndView", "b: EndView",
    };
    EXPECT_EQ(*calls, expected) << "nothing reaches a cleared backend";
}

TEST_F(AnalyticsTest, GoingToTheBackgroundFlushesAndEndsTheViewAndComingBackStartsIt) {
    auto calls = std::make_shared<std::vector<std::string>>();
    Analytics::RegisterBackend(std::make_shared<RecordingBackend>("a", calls));
    // Registration has already recorded a StartView, which is dropped here so that only the pause
    // and the return are compared.
    calls->clear();
    // The message is sent by hand with true for going away and false for coming back. Flush has to
    // come before EndView, so pending events go out while the view is still open.
    Engine::SceneObject::SendMessageToAll("OnApplicationPause", true);
    Engine::SceneObject::SendMessageToAll("OnApplicationPause", false);
    EXPECT_EQ(*calls, (std::vector<std::string>{"a: Flush", "a: EndView", "a: StartView"}));
}

TEST_F(AnalyticsTest, TheDummyBackendWritesOneLinePerCall) {
    // Init registers the backend as well as making it, so the creation line and StartView are
    // logged before the first event.
    AnalyticsBackendDummy::Init("key");
    Analytics::Event("E", "G", true);
    Analytics::CounterMetric("C", "L", false);
    Analytics::AverageMetric("A", "L", 0.1, true);
    Analytics::RangedMetric("R", "L", -4, false);
    Analytics::ClearBackends();
    // Flags are written as True and False, and 0.1 appears in its short form, not with six
    // decimals. Each line is looked for by itself, so this list does not check their order.
    for (const char* line : {"Created Dummy Analytics Backend", "AnalyticsBackendDummy: StartView()",
                             "AnalyticsBackendDummy: Event() eventName: E group: G unique: True",
                             "AnalyticsBackendDummy: CounterMetric() eventName: C level: L unique: False",
                             "AnalyticsBackendDummy: AverageMetric() eventName: A value: 0.1 unique: True",
                             "AnalyticsBackendDummy: RangedMetric() eventName: R value: -4 unique: False",
                             "AnalyticsBackendDummy: EndView()"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(log().Contains(line, LogLevel::Log));
    }
}

class AdsTest : public Engine::Testing::EngineTest {
protected:
    // The component is only added here; the tests run a Step afterwards so that it has started
    // before an advert is asked for.
    static Ads* PlaceAds() {
        Engine::SceneObject* object = Engine::SceneObject::Create("Advert");
        return object->AddComponent<Ads>();
    }
};

TEST_F(AdsTest, TheFlagHoldsFromTheRequestUntilTheKitsCompletionAndASecondRequestWaitsForIt) {
    PlaceAds();
    Step();
    EXPECT_EQ(Engine::SceneObject::Find("Ads") != nullptr, true);
    Ads::ShowAd();
    EXPECT_TRUE(Ads::isAdShowing()) << "set before the request goes out";
    // No frame runs between the call and this check, so the request reaches the kit within ShowAd
    // itself.
    EXPECT_EQ(Engine::PublisherKit::current()->advertTags(), std::vector<std::string>{"{orvane:ad.showadd}"});
    Ads::ShowAd();
    // Three frames without a completion leave the flag up: time alone does not end an advert.
    Step(3);
    EXPECT_TRUE(Ads::isAdShowing());
    // The kit is told to complete by hand, and frames must run before the flag is read again,
    // because the answer is not handled within this call.
    ASSERT_TRUE(Engine::PublisherKit::current()->FireAdCompleted(true));
    Step(2);
    EXPECT_FALSE(Ads::isAdShowing()) << "the completion came from the platform thread, through the frame's queue";
}

TEST_F(AdsTest, WithNoAdvertComponentPlacedNoAdvertIsAskedFor) {
    // ShowAd is static and can be called with no component in the scene. It then leaves the flag
    // down and sends no tag, so callers need not check first.
    Ads::ShowAd();
    EXPECT_FALSE(Ads::isAdShowing());
    EXPECT_TRUE(Engine::PublisherKit::current()->advertTags().empty());
}

TEST_F(AdsTest, TheDesktopKitRefusesASecondAdvertAndTheFirstStillEnds) {
    // The platform is chosen before the component is placed and started, so the whole test runs as
    // the Linux desktop player.
    Engine::Application::platform(Engine::RuntimePlatform::LinuxPlayer);
    PlaceAds();
    Step();
    Ads::ShowAd();
    // The second call is refused with an error, and that refusal must not lower the flag the first
    // call raised, since the first advert is still on show.
    Ads::ShowAd();
    EXPECT_TRUE(log().Contains("You can only show one ad at a time", LogLevel::Error));
    EXPECT_TRUE(Ads::isAdShowing());
}

}  // namespace
