// The service kit facade: one "OrvaneSDK" per run, the default volume handler, the desktop simulation's adverts and
// flags, the iOS messages, and the Android bridge's queue fed from a platform thread.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/gui/GUI.h"
#include "engine/platform/PublisherKit.h"
#include "engine/testing/EngineTest.h"
#include "services/Orvane.h"
#include "services/OrvanePlatformAndroid.h"
#include "services/OrvanePlatformEditor.h"
#include "services/OrvanePlatformIOS.h"
#include "services/OrvaneSettings.h"

namespace {

using Engine::LogLevel;

// Starts without settings or a mixer, so a test that needs them calls AddSettings and one about
// their absence leaves it out. Unless a test sets another platform before its first facade call,
// it gets the Android one.
class OrvaneTest : public Engine::Testing::EngineTest {
protected:
    // Settings with a mixer that exposes the two attenuations (or only those given).
    Engine::AudioMixer* AddSettings(std::vector<std::string> exposed = {"GameMusicAttn", "GameSoundFxAttn"}) {
        // The resources take over both objects, so the mixer's raw pointer is kept before the
        // move, for the settings to refer to and the test to read. It stays valid only until the
        // resources drop the mixer, so a test that restarts has to add the settings again.
        auto mixer = std::make_unique<Engine::AudioMixer>();
        for (auto& name : exposed) mixer->ExposeParameter(name);
        Engine::AudioMixer* raw = mixer.get();
        EXPECT_TRUE(Engine::Resources::Add("Mixers/Main", std::move(mixer)));
        auto settings = std::make_unique<OrvaneSettings>();
        settings->mixer = raw;
        EXPECT_TRUE(Engine::Resources::Add("OrvaneSettings", std::move(settings)));
        return raw;
    }

    // Starts at 1, a level no test expects, so a failed read cannot pass for a real attenuation. A
    // parameter the mixer does not expose fails the test here.
    static float Attenuation(const Engine::AudioMixer& mixer, const char* name) {
        float value = 1;
        EXPECT_TRUE(mixer.GetFloat(name, value));
        return value;
    }
};

// Follows the receiver through its life: made by the first call, kept through a scene load, and
// made again by the next call after it was destroyed.
TEST_F(OrvaneTest, TheFirstCallMakesOneSurvivingReceiverWithTheRunsPlatform) {
    // The scene builds nothing, so a receiver found after the load can only be the one carried
    // over.
    Engine::SceneManager::Register("Next", [] {});
    Orvane::Platform* platform = Orvane::instance();
    ASSERT_NE(platform, nullptr);
    EXPECT_NE(dynamic_cast<Orvane::PlatformAndroid*>(platform), nullptr);
    EXPECT_TRUE(log().Contains("OrvaneSDK initializing for platform Android"));
    EXPECT_EQ(platform->sceneObject()->name(), "OrvaneSDK");

    Engine::SceneManager::LoadScene("Next");
    Step(2);
    EXPECT_EQ(Orvane::instance(), platform);
    EXPECT_EQ(Engine::FindObjectsOfType<Orvane::Platform>().size(), 1u);

    // The id is taken while the object still exists. Comparing pointers would prove nothing, as
    // the new component may be given the old one's address.
    const int firstId = platform->GetInstanceID();
    Engine::Object::Destroy(platform->sceneObject());
    Step();
    Orvane::Platform* remade = Orvane::instance();
    ASSERT_NE(remade, nullptr);
    EXPECT_NE(remade->GetInstanceID(), firstId);
}

// The platform is set after the restart and before the first instance() call, because that call
// picks the component. Each case expects one cast to succeed and the other to give null.
TEST_F(OrvaneTest, ThePlatformChosenAtStartDecidesTheComponent) {
    struct Case {
        Engine::RuntimePlatform platform;
        bool editor, ios;
    };
    for (const Case c : {Case{Engine::RuntimePlatform::LinuxPlayer, true, false},
                         Case{Engine::RuntimePlatform::IPhonePlayer, false, true}}) {
        Restart();
        Engine::Application::platform(c.platform);
        Orvane::Platform* platform = Orvane::instance();
        EXPECT_EQ(dynamic_cast<Orvane::PlatformEditor*>(platform) != nullptr, c.editor);
        EXPECT_EQ(dynamic_cast<Orvane::PlatformIOS*>(platform) != nullptr, c.ios);
    }
}

TEST_F(OrvaneTest, TheDefaultHandlerSetsTheMasterVolumeAndTheMixersDecibels) {
    Engine::Application::platform(Engine::RuntimePlatform::LinuxPlayer);
    Engine::AudioMixer* mixer = AddSettings();
    struct Case {
        float music, soundFx, musicDb, soundFxDb;
    };
    for (const Case c : {Case{0.25f, 1.0f, -60.0f, 0.0f}, Case{0.5f, 0.0f, -40.0f, -80.0f}, Case{1, 0.75f, 0, -20}}) {
        SCOPED_TRACE(c.music);
        // On the desktop the setters reach the mixer at once, with no Step before the levels are
        // read.
        Orvane::GameMusicVolume(c.music);
        Orvane::GameSoundFxVolume(c.soundFx);
        EXPECT_FLOAT_EQ(Attenuation(*mixer, "GameMusicAttn"), c.musicDb);
        EXPECT_FLOAT_EQ(Attenuation(*mixer, "GameSoundFxAttn"), c.soundFxDb);
    }
    Orvane::DefaultVolumeHandler()(0.4f);
    EXPECT_FLOAT_EQ(Engine::AudioListener::volume(), 0.4f);
    EXPECT_TRUE(log().Contains("Setting master volume to 0.4"));
}

// Takes away one thing at a time: the settings, then their mixer, then one of the mixer's two
// parameters. Each gap has its own error message, and a restart separates the stages.
TEST_F(OrvaneTest, TheDefaultHandlerLogsWhatIsMissingAndStillSetsTheListener) {
    Orvane::DefaultVolumeHandler()(0.5f);
    EXPECT_TRUE(log().Contains("No OrvaneSettings!", LogLevel::Error));
    EXPECT_FLOAT_EQ(Engine::AudioListener::volume(), 0.5f);

    Restart();
    ASSERT_TRUE(Engine::Resources::Add("OrvaneSettings", std::make_unique<OrvaneSettings>()));
    Orvane::DefaultVolumeHandler()(1);
    EXPECT_TRUE(log().Contains("No mixer specified in OrvaneSettings!", LogLevel::Error));

    Restart();
    Engine::AudioMixer* mixer = AddSettings({"GameSoundFxAttn"});
    // The handler is called with 1, yet the effects level must come out at -40: the mixer gets the
    // stored game volumes, not the handler's argument. The missing music parameter must not keep
    // the effects from being set.
    Orvane::GameSoundFxVolume(0.5f);
    Orvane::DefaultVolumeHandler()(1);
    EXPECT_TRUE(log().Contains("Mixer does not expose parameter [GameMusicAttn] for music attenuation", LogLevel::Error));
    EXPECT_FLOAT_EQ(Attenuation(*mixer, "GameSoundFxAttn"), -40);
}

TEST_F(OrvaneTest, TheDesktopAdvertDucksTheVolumeUntilItsButtonIsClicked) {
    Engine::Application::platform(Engine::RuntimePlatform::LinuxPlayer);
    std::vector<float> volumes;
    Orvane::SetVolumeCallback([&volumes](float v) { volumes.push_back(v); });
    Step();
    ASSERT_EQ(volumes, std::vector<float>{1.0f});  // the simulation's first frame

    int completions = 0;
    // The volume drops within the call itself; the button is drawn only by the next frame, hence
    // the Step before looking for it.
    Orvane::ShowAd("{orvane:ad.showadd}", [&completions] { ++completions; });
    EXPECT_EQ(volumes.back(), 0.2f);
    Step();
    const Engine::GuiElement* button = Engine::GUI::FindButton("Orvane Ad: {orvane:ad.showadd}\n\n(click to complete)");
    ASSERT_NE(button, nullptr);
    // The button leaves a margin of ten pixels on each side of a 1920 by 1080 screen: 1920 - 20 by
    // 1080 - 20.
    EXPECT_EQ(button->rect, (Engine::Rect{10, 10, 1900, 1060}));

    // A second advert is an error to its caller; the first keeps showing and completes once.
    int second = 0;
    // The refused call has already replaced the tag, so the button's label now reads "other" and
    // the click below must use it. The callback is still the first advert's, which is why
    // completions rises and second stays 0.
    EXPECT_THROW(Orvane::ShowAd("other", [&second] { ++second; }), std::logic_error);
    auto* editor = dynamic_cast<Orvane::PlatformEditor*>(Orvane::instance());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isAdShowing());
    EXPECT_EQ(editor->orvaneTag, "other");

    Engine::GUI::Click("Orvane Ad: other\n\n(click to complete)");
    Step();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(volumes.back(), 1.0f);
    Step();
    EXPECT_TRUE(Engine::GUI::elements().empty());
    EXPECT_TRUE(log().Contains("AdComplete received, calling callback"));
}

// A flag is on only when its stored text is "true": a missing entry and "yes" both count as off.
// The flags are read again at each call, so a change shows without a restart.
TEST_F(OrvaneTest, TheDesktopFlagsComeFromStoredPreferencesAndCallsAreLogged) {
    Engine::Application::platform(Engine::RuntimePlatform::LinuxPlayer);
    EXPECT_FALSE(Orvane::CheatMode());
    EXPECT_FALSE(Orvane::ScreenshotMode());
    Engine::PlayerPrefs::SetString("ov.editor.cheatmode", "true");
    Engine::PlayerPrefs::SetString("ov.editor.screenshotmode", "yes");
    EXPECT_TRUE(Orvane::CheatMode());
    EXPECT_FALSE(Orvane::ScreenshotMode());

    Orvane::LogEvent("level", 1, 2, 3, "a", "b", "c");
    Orvane::Share("Cap", "Join me", "/tmp/x.png");
    Orvane::SetIconSize(Orvane::IconSize::Large);
    Orvane::Event("tag", {"1", "two"});
    // The exception's text is added in brackets after the message; the Android test passes null
    // instead and gets the message alone.
    const std::runtime_error failure("disk full");
    Orvane::LogError("Save failed", &failure);
    EXPECT_TRUE(Orvane::RequestReviewIfRelevant());
    EXPECT_TRUE(log().Contains("Orvane: LogEvent(level,1,2,3,a,b,c)"));
    EXPECT_TRUE(log().Contains("Orvane: Share(\"Cap\",\"Join me\",\"/tmp/x.png\") (when on mobile platform)"));
    EXPECT_TRUE(log().Contains("Orvane: SetIconSize(Large) (when on iOS)"));
    EXPECT_TRUE(log().Contains("tag(1,two)"));
    EXPECT_TRUE(log().Contains("Save failed(disk full)", LogLevel::Error));
    EXPECT_TRUE(log().Contains("Orvane: RequestReviewIfRelevant() (when on mobile platform)"));
}

// Messages reach the receiver by object name and method name, with the volume as text, so renaming
// "OrvaneSDK" or one of these methods would cut them off.
TEST_F(OrvaneTest, TheIosVariantTakesItsMessagesByName) {
    Engine::Application::platform(Engine::RuntimePlatform::IPhonePlayer);
    std::vector<float> volumes;
    Orvane::SetVolumeCallback([&volumes](float v) { volumes.push_back(v); });
    int completions = 0;
    Orvane::ShowAd("ad", [&completions] { ++completions; });
    Engine::SceneObject* receiver = Engine::SceneObject::Find("OrvaneSDK");
    ASSERT_NE(receiver, nullptr);
    receiver->SendMessage("SetVolume", std::string("0.75"));
    // Neither this text nor the empty one is a volume, so the callback must not run for them and
    // the list keeps its single 0.75.
    receiver->SendMessage("SetVolume", std::string("loud"));
    receiver->SendMessage("SetVolume", std::string());
    receiver->SendMessage("AdComplete");
    // The first message used up the advert's callback, so the second finds nothing to run.
    receiver->SendMessage("AdComplete");
    EXPECT_EQ(volumes, std::vector<float>{0.75f});
    EXPECT_TRUE(log().Contains("Provided volume is null", LogLevel::Error));
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(Orvane::GameMusicVolume(), 1);
}

// Adds the bridge and the simulated kit behind it, so a test can make calls on one side and watch
// the other.
class AndroidBridgeTest : public OrvaneTest {
protected:
    // Asking for the instance here creates the bridge before the test body runs, so the kit
    // already has its volume callback. The engine owns the component, so the pointer is good only
    // while the receiver lives; the kit is shared.
    void SetUp() override {
        OrvaneTest::SetUp();
        platform = dynamic_cast<Orvane::PlatformAndroid*>(Orvane::instance());
        ASSERT_NE(platform, nullptr);
        kit = Engine::PublisherKit::current();
    }

    Orvane::PlatformAndroid* platform = nullptr;
    std::shared_ptr<Engine::PublisherKit> kit;
};

TEST_F(AndroidBridgeTest, CallsGoToTheKitsStaticMethodsAndItsAnswersComeBack) {
    Orvane::GameMusicVolume(0.3f);
    Orvane::GameSoundFxVolume(0.6f);
    EXPECT_FLOAT_EQ(Orvane::GameMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(Orvane::GameSoundFxVolume(), 0.6f);
    kit->cheatMode(true);
    EXPECT_TRUE(Orvane::CheatMode());
    EXPECT_FALSE(Orvane::ScreenshotMode());
    kit->reviewIsRelevant(false);
    EXPECT_FALSE(Orvane::RequestReviewIfRelevant());

    Orvane::LogEvent("play", 4, 5, 6, "x", "y", "z");
    Orvane::SetIconSize(Orvane::IconSize::Small);
    Orvane::LogError("Oops", nullptr);
    const auto logEvents = Engine::AndroidJava::CallsOf(Engine::PublisherKit::ClassName, "logEvent");
    ASSERT_EQ(logEvents.size(), 1u);
    // The arguments are the name, three numbers and three texts. Checking places 0, 3 and 6
    // catches a shifted or shortened list, and std::get throws if a place holds the wrong type.
    ASSERT_EQ(logEvents[0].arguments.size(), 7u);
    EXPECT_EQ(std::get<std::string>(logEvents[0].arguments[0]), "play");
    EXPECT_EQ(std::get<int>(logEvents[0].arguments[3]), 6);
    EXPECT_EQ(std::get<std::string>(logEvents[0].arguments[6]), "z");
    const auto icon = Engine::AndroidJava::CallsOf(Engine::PublisherKit::ClassName, "setIconSize");
    ASSERT_EQ(icon.size(), 1u);
    EXPECT_EQ(std::get<int>(icon[0].arguments[0]), 1);
    EXPECT_TRUE(log().Contains("Oops", LogLevel::Error));
    // Nothing in this test sets a callback, so the single call comes from the bridge's own start;
    // setting the volumes must not register it again.
    EXPECT_EQ(Engine::AndroidJava::CallsOf(Engine::PublisherKit::ClassName, "setVolumeCallback").size(), 1u);
}

// The platform thread queues first advert, volume, second advert. The Step runs them in that
// order, and the chained advert, queued by the first, comes last. The second advert only raises
// its counter, so it is missing from the list of names.
TEST_F(AndroidBridgeTest, ThreeCallbacksFromAPlatformThreadRunInOrderAtTheNextFrameDespiteAFailure) {
    std::vector<std::string> ran;
    int completions = 0;
    // Throws in the middle of the queue on purpose: the failure has to be logged, and the actions
    // behind it must still run.
    Orvane::SetVolumeCallback([&ran](float) {
        ran.push_back("volume");
        throw std::runtime_error("handler broke");
    });
    Orvane::ShowAd("first", [&] {
        ran.push_back("first advert");
        // An action queued while the queue drains runs in the same drain.
        Orvane::ShowAd("chained", [&ran] { ran.push_back("chained advert"); });
        // The second advert is the kit's oldest by now, and its completion is already queued, so
        // dropping it loses nothing and makes "chained" the one that is reported next.
        kit->DropOldestAdvert();
        kit->FireAdCompleted(true);
    });
    Orvane::ShowAd("second", [&] { ++completions; });

    ASSERT_TRUE(kit->FireAdCompleted(true));
    ASSERT_TRUE(kit->FireVolumeChanged(true));
    // A completion goes to the oldest advert and does not remove it, so without this the next
    // report would name the first advert again.
    kit->DropOldestAdvert();
    ASSERT_TRUE(kit->FireAdCompleted(true));
    EXPECT_TRUE(ran.empty());  // nothing runs off the main thread

    Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"first advert", "volume", "chained advert"}));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(log().Contains("Scheduled call failed: handler broke", LogLevel::Error));
    EXPECT_TRUE(log().Contains("Engine completion handler called - Will call action on UI Thread"));
}

// The kit still lists the advert after both reports, so both are queued; the callback is used up
// by the first and the second does nothing.
TEST_F(AndroidBridgeTest, AnAdvertReportedTwiceCompletesOnce) {
    int completions = 0;
    Orvane::ShowAd("twice", [&completions] { ++completions; });
    kit->FireAdCompleted(true);
    kit->FireAdCompleted(true);
    Step(2);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(kit->advertTags(), std::vector<std::string>{"twice"});
}

TEST_F(AndroidBridgeTest, AKitVolumeReportSetsTheMixerButNeverTheMasterVolume) {
    Engine::AudioMixer* mixer = AddSettings();
    // Reported before anyone replaced the default handler: delivered at the next frame.
    kit->SetVolumesFromKit(0, 0.5f, true);
    // Still at the mixer's starting level: the report waits in the queue until the Step, where
    // music at 0 gives -80 and effects at 0.5 give -40.
    EXPECT_FLOAT_EQ(Attenuation(*mixer, "GameMusicAttn"), 0);
    Step();
    EXPECT_FLOAT_EQ(Attenuation(*mixer, "GameMusicAttn"), -80);
    EXPECT_FLOAT_EQ(Attenuation(*mixer, "GameSoundFxAttn"), -40);
    // The default handler would normally set the listener too; a report from the kit must leave it
    // at 1.
    EXPECT_FLOAT_EQ(Engine::AudioListener::volume(), 1);

    // Once a callback replaces the default handler, it gets the music volume, 0.7, and not the
    // effects' 0.5. Setting it reports nothing by itself, so the list holds one value.
    std::vector<float> volumes;
    Orvane::SetVolumeCallback([&volumes](float v) { volumes.push_back(v); });
    kit->SetVolumesFromKit(0.7f, 0.5f, true);
    Step();
    EXPECT_EQ(volumes, std::vector<float>{0.7f});
}

// With no handler set, the queued report has nothing to call; it must end in a warning at the next
// frame instead of calling an empty function.
TEST_F(AndroidBridgeTest, AVolumeReportForAGoneBridgeWarns) {
    Orvane::SetVolumeCallback(nullptr);
    kit->FireVolumeChanged(true);
    Step();
    EXPECT_TRUE(log().Contains("OnSetVolume is null)", LogLevel::Warning));
}

}  // namespace
