// Scene loads: at the end of the frame, what survives, the order of destruction and waking, and async loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Probe.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/testing/EngineTest.h"

using Engine::Object;
using Engine::SceneManager;
using Engine::SceneObject;
using Engine::Time;
using Testing::Probe;
using Testing::Trace;

namespace {

// Drives scene loads through whole engine frames and judges them by one shared trace. Probes push
// an entry for each callback into Trace(), the builders registered in SetUp fill the scenes, and
// each test steps frames and then compares the trace or looks objects up by name. A load asked for
// by LoadScene or LoadSceneAsync is carried out during a Step, so tests ask first, step, and only
// then check. Trace() outlives a single test, so it is cleared after the registrations and again
// where only later entries matter.
class SceneProbe : public Probe {
public:
    void OnSceneLoaded(Engine::Scene scene) override { Record("OnSceneLoaded " + scene.name()); }
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<SceneProbe, Probe>("SceneProbe");
        return info;
    }
};

class Finder : public Engine::Behaviour {
public:
    void Awake() override { Trace().push_back(std::string("found later object: ") + (SceneObject::Find("b") ? "yes" : "no")); }
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<Finder, Engine::Behaviour>("Finder");
        return info;
    }
};

// The label is set only after AddComponent returns. An Awake entry that already carries the label
// therefore shows that waking waited for the builder.
SceneProbe* Make(const char* name) {
    auto* p = SceneObject::Create(name)->AddComponent<SceneProbe>();
    p->label = name;
    return p;
}

class SceneTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Testing::RegisterProbes();
        Engine::RegisterType<SceneProbe>();
        Engine::RegisterType<Finder>();
        // A fixed step far longer than these runs: 30 steps make 0.5 s of engine time below, so
        // ten seconds would take 600 frames.
        Time::fixedDeltaTime(10.0f);
        SceneManager::Register("Level", [] {
            Make("level object");
        });
        // The finder is created before "b", so its Awake can find "b" only if waking waits until
        // the whole builder has run.
        SceneManager::Register("Finding", [] {
            SceneObject::Create("a")->AddComponent<Finder>();
            SceneObject::Create("b");
        });
        Trace().clear();
    }

    // Drops each entry that contains "Update", so the per-frame calls don't bury the lifecycle
    // order. A label with that word in it would be dropped too.
    static std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        for (const auto& e : Trace())
            if (e.find("Update") == std::string::npos) calls.push_back(e);
        return calls;
    }
};

}  // namespace

TEST_F(SceneTest, ALoadAtTheEndOfTheFrameDestroysWhatDoesNotSurviveThenWakesTheNewScene) {
    Make("old");
    Object::DontDestroyOnLoad(Make("keeper")->sceneObject());
    // One full frame lets both probes get through their own start-up, so the cleared trace holds
    // only what the load causes.
    Step();
    Trace().clear();
    Probe* old = SceneObject::Find("old")->GetComponent<Probe>();
    // The load is asked for from inside the Update of an object that the load will destroy, so
    // destruction has to wait until that call is over.
    old->onEvent = [](Probe&, const std::string& e) {
        if (e == "Update") SceneManager::LoadScene("Level");
    };
    Step();
    // There is no "level object:Start" in this list: the load comes after the frame's updates, and
    // Start follows in the next Step.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"old:OnDisable", "old:OnDestroy", "level object:Awake",
                                                 "level object:OnEnable", "keeper:OnSceneLoaded Level",
                                                 "level object:OnSceneLoaded Level"}))
        << "the builder finished (and set the label) before anything woke";
    EXPECT_EQ(SceneObject::Find("old"), nullptr);
    EXPECT_NE(SceneObject::Find("keeper"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Level");
    Trace().clear();
    Step();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"level object:Start"})) << "the new scene starts the next frame";
}

TEST_F(SceneTest, EveryObjectOfTheSceneExistsBeforeAnyWakes) {
    SceneManager::LoadScene("Finding");
    Step();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"found later object: yes"}));
}

TEST_F(SceneTest, AnUnknownSceneIsALoggedErrorAndNothingElse) {
    Make("stays");
    SceneManager::LoadScene("Nowhere");
    // An unknown name gives a null operation, so a caller must check the result before using it.
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
    Step();
    EXPECT_TRUE(log().Contains("'Nowhere' couldn't be loaded", Engine::LogLevel::Error));
    EXPECT_NE(SceneObject::Find("stays"), nullptr);
}

TEST_F(SceneTest, AnAsyncLoadFinishesNoSoonerThanTheNextFrame) {
    std::shared_ptr<Engine::AsyncOperation> operation;
    Probe* asker = Make("asker");
    asker->onEvent = [&operation](Probe& self, const std::string& e) {
        // The captured operation doubles as a guard. The asker survives the load and keeps
        // updating, so without it the next frame would start a second load and replace the
        // operation under test.
        if (e != "Update" || operation) return;
        operation = SceneManager::LoadSceneAsync("Level");
        Object::DontDestroyOnLoad(self.sceneObject());
    };
    Step();
    ASSERT_NE(operation, nullptr);
    EXPECT_FALSE(operation->isDone());
    EXPECT_EQ(SceneObject::Find("level object"), nullptr);
    Step();
    EXPECT_TRUE(operation->isDone());
    EXPECT_FLOAT_EQ(operation->progress(), 1.0f);
    EXPECT_NE(SceneObject::Find("level object"), nullptr);
}

TEST_F(SceneTest, AnAsyncLoadWaitsForActivationToBeAllowed) {
    auto operation = SceneManager::LoadSceneAsync("Level");
    operation->allowSceneActivation(false);
    Step(5);
    EXPECT_FALSE(operation->isDone());
    // With activation withheld, progress stops at 0.9 however many frames pass; the rest comes
    // with activation.
    EXPECT_FLOAT_EQ(operation->progress(), 0.9f);
    operation->allowSceneActivation(true);
    Step();
    EXPECT_TRUE(operation->isDone());
}

TEST_F(SceneTest, ASceneLoadResetsTheTimeSinceLevelLoad) {
    Step(30);
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.5f, 1e-4);
    SceneManager::LoadScene("Level");
    Step();
    // The load ends the frame, so the clock reads zero here; six more frames of 1/60 s then give
    // 0.1.
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.0f, 1e-6);
    Step(6);
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.1f, 1e-4);
}

TEST_F(SceneTest, SceneLoadedListenersHearEachLoad) {
    std::vector<std::string> heard;
    SceneManager::sceneLoaded().AddListener(
        [&heard](Engine::Scene scene, Engine::LoadSceneMode) { heard.push_back(scene.name()); });
    SceneManager::LoadScene("Level");
    Step();
    SceneManager::LoadScene("Finding");
    Step();
    EXPECT_EQ(heard, (std::vector<std::string>{"Level", "Finding"}));
}
