// The screen melt's photograph (its size, the camera given back), the melt on real time through a pause, and the
// black transition camera above every other.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/GraphicsSettings.h"
#include "engine/rendering/Material.h"
#include "rendering/ScreenMelt.h"
#include "rendering/TransitionCamera.h"
#include "tests/rendering/RenderingFixture.h"

namespace {

class ScreenMeltTest : public RenderingTest {
protected:
    void SetUp() override {
        RenderingTest::SetUp();
        meltMaterial.name("Melt");
        Engine::SceneObject* object = Engine::SceneObject::Create("Player Camera");
        // Built while inactive, so that the components wake only after the material is assigned
        // and the melt is switched off.
        object->SetActive(false);
        camera = object->AddComponent<Engine::Camera>();
        melt = object->AddComponent<ScreenMelt>();
        melt->_screenMeltMaterial = &meltMaterial;
        melt->enabled(false);
        object->SetActive(true);
    }

    // Stands in the place of a shared material asset. The melt gets its address, so it has to live
    // as long as the test.
    Engine::Material meltMaterial;
    Engine::Camera* camera = nullptr;
    ScreenMelt* melt = nullptr;
};

}  // namespace

TEST_F(ScreenMeltTest, ThePhotographIsHalfTheViewWithHalvesRoundedToEven) {
    // Each side is the screen size times the view's share, halved: 1366 × 0.5 / 2 = 341.5. The
    // third row tells this rounding from rounding halves up, which would give 961 × 541, and the
    // last one from cutting off the fraction, which would give 341.
    struct Case {
        int screenWidth, screenHeight;
        float viewWidth, viewHeight;
        int width, height;
    } cases[] = {
        {1920, 1080, 1, 1, 960, 540},
        {1920, 1080, 0.5f, 1, 480, 540},
        {1921, 1081, 1, 1, 960, 540},  // 960.5 and 540.5 go to the even neighbour
        {1366, 768, 0.5f, 0.5f, 342, 192},  // 341.5 goes up to 342
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        ScreenMelt::CaptureSize(c.screenWidth, c.screenHeight, c.viewWidth, c.viewHeight, w, h);
        EXPECT_EQ(w, c.width) << c.screenWidth << " x " << c.viewWidth;
        EXPECT_EQ(h, c.height) << c.screenHeight << " x " << c.viewHeight;
    }
}

TEST_F(ScreenMeltTest, PerformMeltPhotographsTheViewAndGivesTheCameraBack) {
    // Half the width of a 1920 × 1080 screen, so the photograph is 1920 × 0.5 / 2 = 480 by 1080 /
    // 2 = 540.
    camera->rect({0, 0, 0.5f, 1});
    melt->PerformMelt();
    Engine::RenderTexture* photo = melt->capturedScreen();
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->width, 480);
    EXPECT_EQ(photo->height, 540);
    EXPECT_EQ(photo->depth, 16);
    EXPECT_EQ(photo->lastWriter(), "render Player Camera");
    // The target and the view have to be put back, or later frames would go on drawing into the
    // photograph.
    EXPECT_EQ(camera->targetTexture.get(), nullptr);
    EXPECT_FLOAT_EQ(camera->rect().width, 0.5f);
    EXPECT_TRUE(melt->enabled());
    EXPECT_EQ(melt->meltMaterial()->GetTexture("_MeltTex"), photo);
    EXPECT_NE(melt->meltMaterial(), &meltMaterial) << "the melt draws with its own copy";

    camera->rect({0, 0, 1, 1});
    // The full view would call for a width of 960, but the existing texture is reused at its first
    // size.
    melt->PerformMelt();
    EXPECT_EQ(melt->capturedScreen(), photo) << "the photograph's texture is made once";
    EXPECT_EQ(photo->width, 480);
}

TEST_F(ScreenMeltTest, TheMeltRunsOnRealTimeThroughAPauseAndSwitchesItselfOff) {
    // Scaled time stands still from here on, so any progress of the melt has to come from real
    // time.
    Engine::Time::timeScale(0);
    melt->PerformMelt();
    const Engine::Material* material = melt->meltMaterial();
    StepSeconds(0.1f);
    StepSeconds(0.25f);  // the pause is over
    EXPECT_TRUE(melt->enabled());
    float last = material->GetFloat("_MeltAmount");
    EXPECT_LT(last, 0.2f);
    int frames = 0;
    // The limit of 200 frames ends the loop even if the melt never switches itself off.
    while (melt->enabled() && frames < 200) {
        Step();
        ++frames;
        const float amount = material->GetFloat("_MeltAmount");
        EXPECT_GE(amount, last);
        last = amount;
    }
    EXPECT_FALSE(melt->enabled()) << "the melt ended at time scale 0";
    // The amount is not set to 1 at the end: the material keeps the value of the last frame drawn,
    // just short of it.
    EXPECT_LT(last, 1.0f);
    EXPECT_GT(last, 0.9f);
    // Allows 54 to 66 frames, a run of about one second after the initial pause.
    EXPECT_NEAR(frames / 60.0f, 1.0f, 0.1f);
}

TEST_F(ScreenMeltTest, BelowQualityTwoAMeltIsIgnored) {
    Engine::QualitySettings::SetQualityLevel(1);
    melt->PerformMelt();
    EXPECT_EQ(melt->capturedScreen(), nullptr);
    EXPECT_FALSE(melt->enabled());
    EXPECT_EQ(Engine::RenderLog::count(Engine::RenderLogKind::Render), 0u);
}

TEST_F(ScreenMeltTest, TheTransitionCameraIsABlackCameraDrawnLastWhileShown) {
    TransitionCamera* transition = TransitionCamera::instance();
    ASSERT_NE(transition, nullptr);
    Engine::Camera* black = transition->camera();
    ASSERT_NE(black, nullptr);
    EXPECT_FLOAT_EQ(black->depth, 100);
    EXPECT_EQ(black->clearFlags, Engine::CameraClearFlags::SolidColor);
    EXPECT_EQ(black->backgroundColor, Engine::Color(0, 0, 0, 1));
    // With an empty mask the camera draws no objects, so its clear to black is all it adds, and
    // its depth of 100 puts that over the player's view.
    EXPECT_EQ(black->cullingMask, 0u);
    EXPECT_FALSE(black->enabled());
    EXPECT_EQ(TransitionCamera::instance(), transition);

    Step();
    EXPECT_EQ(Steps(), std::vector<std::string>{"render Player Camera"});
    // Cleared before each change, so that every list compared holds the steps of a single frame.
    Engine::RenderLog::Clear();
    transition->Show();
    Step();
    EXPECT_EQ(Steps(), (std::vector<std::string>{"render Player Camera", "render TransitionCamera"}));
    Engine::RenderLog::Clear();
    transition->Hide();
    Step();
    EXPECT_EQ(Steps(), std::vector<std::string>{"render Player Camera"});
}
