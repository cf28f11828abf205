// The Android bridge stand-in: recorded static calls and fields, calls on objects, proxies invoked from a second
// thread, and the publisher kit answering what it was given.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "engine/platform/AndroidJava.h"
#include "engine/platform/PublisherKit.h"
#include "engine/testing/EngineTest.h"

namespace {

using Engine::AndroidJava;
using Engine::JavaValue;

// Notes the thread and method of the latest call and hands back the first argument, so a test can
// tell that arguments and answer both made the trip. Without arguments it answers with an empty
// JavaValue.
class RecordingProxy : public Engine::AndroidJavaProxy {
public:
    RecordingProxy() : AndroidJavaProxy("game.Listener") {}
    JavaValue Invoke(const std::string& method, const std::vector<JavaValue>& arguments) override {
        thread = std::this_thread::get_id();
        called = method;
        return arguments.empty() ? JavaValue{} : arguments.front();
    }
    std::thread::id thread;
    std::string called;
};

using AndroidBridgeStandInTest = Engine::Testing::EngineTest;

TEST_F(AndroidBridgeStandInTest, RecordsCallsKeepsStaticFieldsAndAnswersAsScripted) {
    Engine::AndroidJavaClass device("android.os.Build");
    device.SetStatic("MODEL", std::string("Tablet"));
    EXPECT_EQ(device.GetStatic<std::string>("MODEL"), "Tablet");
    // A field that was never set reads as the zero of the requested type.
    EXPECT_EQ(device.GetStatic<int>("SDK_INT"), 0);
    AndroidJava::SetStaticAnswer("android.os.Build", "getRadioVersion", std::string("1.0"));
    EXPECT_EQ(device.CallStatic<std::string>("getRadioVersion"), "1.0");
    // A call without a scripted answer also gives zero, but it is still recorded with its
    // arguments in order, so the 4.5f is found at index 1.
    EXPECT_EQ(device.CallStatic<int>("unknown", 3, 4.5f), 0);
    const auto unknown = AndroidJava::CallsOf("android.os.Build", "unknown");
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(std::get<float>(unknown[0].arguments[1]), 4.5f);

    // The handler scripts the object's answers: 1280 for getWidth and the number of arguments for
    // every other method, which makes count with two arguments return 2.
    Engine::AndroidJavaObject activity("android.app.Activity", [](const std::string& method, const auto& arguments) {
        return method == "getWidth" ? JavaValue(1280) : JavaValue(static_cast<int>(arguments.size()));
    });
    EXPECT_EQ(activity.Call<int>("getWidth"), 1280);
    EXPECT_EQ(activity.Call<int>("count", 1, 2), 2);
    EXPECT_EQ(AndroidJava::CallsOf("android.app.Activity", "getWidth").front().kind, Engine::JavaCall::Kind::Instance);
}

TEST_F(AndroidBridgeStandInTest, AProxyIsInvokedFromARealSecondThread) {
    RecordingProxy proxy;
    // The answer is already in hand when this returns, so the proxy's fields can be read
    // afterwards without further waiting.
    const JavaValue answer = proxy.InvokeOnPlatformThread("onEvent", {JavaValue(7)});
    EXPECT_EQ(std::get<int>(answer), 7);
    EXPECT_EQ(proxy.called, "onEvent");
    EXPECT_NE(proxy.thread, std::this_thread::get_id());
}

TEST_F(AndroidBridgeStandInTest, TheKitKeepsItsVolumesAndFiresItsCallbacks) {
    auto kit = Engine::PublisherKit::current();
    Engine::AndroidJavaClass orvane(Engine::PublisherKit::ClassName);
    orvane.CallStatic("setMusicVolume", 0.4f);
    // A volume above the range is cut to 1.0, while the 0.4 set above is kept as it is.
    orvane.CallStatic("setSoundFxVolume", 2.0f);
    EXPECT_FLOAT_EQ(orvane.CallStatic<float>("getMusicVolume"), 0.4f);
    EXPECT_FLOAT_EQ(orvane.CallStatic<float>("getSoundFxVolume"), 1.0f);
    kit->screenshotMode(true);
    EXPECT_TRUE(orvane.CallStatic<bool>("isScreenshotMode"));

    // Firing reports whether a callback was there to receive it, so it gives false until one is
    // set.
    EXPECT_FALSE(kit->FireVolumeChanged());
    auto volume = std::make_shared<RecordingProxy>();
    // Passed as a pointer to the base proxy type, while the local pointer keeps the recording type
    // so the test can read what was called.
    orvane.CallStatic("setVolumeCallback", std::shared_ptr<Engine::AndroidJavaProxy>(volume));
    EXPECT_TRUE(kit->FireVolumeChanged(true));
    EXPECT_EQ(volume->called, "onVolumeChanged");

    auto advert = std::make_shared<RecordingProxy>();
    orvane.CallStatic("showAd", std::string("tag"), std::shared_ptr<Engine::AndroidJavaProxy>(advert));
    EXPECT_TRUE(kit->FireAdCompleted());
    EXPECT_EQ(advert->called, "onCompleted");
    // Only one advert was shown, so dropping the oldest leaves none and the next completion finds
    // no callback.
    kit->DropOldestAdvert();
    EXPECT_FALSE(kit->FireAdCompleted());
}

}  // namespace
