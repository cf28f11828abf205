// The camera controller: the viewport table, player cameras and HUDs, field of view by viewport, the tablet picture,
// the transition camera and its search for a view, and the mutant's widening on real time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/rendering/Camera.h"
#include "engine/testing/EngineTest.h"
#include "framework/GameTime.h"
#include "framework/LayerPresets.h"
#include "game/GameSession.h"
#include "hud/HUD.h"
#include "player/CameraController.h"
#include "player/CameraFOV.h"

using Engine::Camera;
using Engine::Rect;
using Engine::SceneObject;
using Engine::Vector3;

namespace {

// A Rect holds x, y, width and height as fractions of the screen, measured from its lower left
// corner, so the upper half starts at y = 0.5 and the lower half at y = 0.
constexpr Rect Whole{0, 0, 1, 1};
constexpr Rect Top{0, 0.5f, 1, 0.5f};
constexpr Rect Bottom{0, 0, 1, 0.5f};
constexpr Rect TopLeft{0, 0.5f, 0.5f, 0.5f};
constexpr Rect TopRight{0.5f, 0.5f, 0.5f, 0.5f};
constexpr Rect BottomLeft{0, 0, 0.5f, 0.5f};
constexpr Rect BottomRight{0.5f, 0, 0.5f, 0.5f};
constexpr Rect LeftHalf{0, 0, 0.5f, 1};
constexpr Rect RightHalf{0.5f, 0, 0.5f, 1};

// The scene the tests share holds a session, a tagged main camera, a HUD template with its own
// camera, and a parking spot. A test first builds a controller with MakeController, which sets the
// player count, and then asks it for cameras. The static parts of CameraController outlive a
// single test, so SetUp puts them back to a known state.
class CameraControllerTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The expected aspects come from this size: 1600 / 900 for the whole screen, and 900 / 800
        // for a tablet half, which is 800 by 900 pixels and turned on its side.
        Engine::Screen::SetResolution(1600, 900);
        // The index and the level hooks are static. Without this reset a test would start from
        // whichever spawn point the previous one had reached.
        CameraController::lastSpawnPointIndex = 0;
        CameraController::level = {};
        session = SceneObject::Create("Session")->AddComponent<GameSession>();
        GameTime::deltaTime();  // the game clock, made on first use

        SceneObject* mainObject = SceneObject::Create("Main Camera");
        mainObject->tag(Camera::MainCameraTag);
        mainCamera = mainObject->AddComponent<Camera>();
        // The tests measure against this value: a player camera that keeps its view is expected at
        // 60 degrees, one with a halved view at 30.
        mainCamera->fieldOfView = 60;
        mainObject->AddComponent<CameraFOV>();

        SceneObject* hudTemplate = SceneObject::CreateTemplate("HUD");
        SceneObject* hudCamera = SceneObject::CreateTemplate("HUD Camera");
        hudCamera->transform()->SetParent(hudTemplate->transform());
        hudCamera->AddComponent<Camera>();
        hud = hudTemplate->AddComponent<HUD>();

        parking = SceneObject::Create("Starting Camera")->transform();
        parking->position({0, 50, 0});
    }

    void TearDown() override {
        // The hooks hold lambdas that capture the fixture or a test's local variables, so they are
        // dropped here, before the scene is taken down.
        CameraController::level = {};
        EngineTest::TearDown();
    }

    // The object stays inactive while its fields are filled in, so the controller wakes with its
    // main camera, parking spot and HUD template already in place. The player count goes into the
    // session before that, because the viewports depend on it.
    CameraController* MakeController(int localPlayers) {
        session->numLocalPlayers = localPlayers;
        SceneObject* levelCommon = SceneObject::Create("LevelCommon");
        levelCommon->SetActive(false);
        auto* controller = levelCommon->AddComponent<CameraController>();
        controller->_mainCamera = mainCamera;
        controller->_startingCameraTransform = parking;
        controller->_HUDtemplate = hud;
        levelCommon->SetActive(true);
        return controller;
    }

    static Camera* HudCamera(HUD* of) { return of->sceneObject()->GetComponentInChildren<Camera>(true); }

    // The position is the centre of the box, so the face met by a ray lies half the thickness
    // nearer. A wall at x = 20 that is 1 thick is hit at 19.5 from the origin.
    static Engine::BoxCollider* Wall(const std::string& name, const Vector3& position, const Vector3& size) {
        SceneObject* o = SceneObject::Create(name);
        o->layer(LayerPresets::World());
        o->transform()->position(position);
        auto* box = o->AddComponent<Engine::BoxCollider>();
        box->size(size);
        return box;
    }

    // The hook captures the fixture and reads the member each time it is called, so a later call
    // here changes what the controller sees.
    void UseSpawnPoints(std::vector<Engine::Transform*> points) {
        spawnPoints = std::move(points);
        CameraController::level.spawnPoints = [this] { return spawnPoints; };
    }

    GameSession* session = nullptr;
    Camera* mainCamera = nullptr;
    HUD* hud = nullptr;
    Engine::Transform* parking = nullptr;
    std::vector<Engine::Transform*> spawnPoints;
};

// Comparing field by field with EXPECT_FLOAT_EQ allows for rounding and names the field that
// differs.
void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.width, expected.width);
    EXPECT_FLOAT_EQ(actual.height, expected.height);
}

}  // namespace

TEST_F(CameraControllerTest, TheViewportTableForNoneToFivePlayersAndBadIndices) {
    struct Case {
        int players;
        bool tablet;
        // Index -1 and the indices past the last player stand for bad input. In the split layouts
        // they get the first player's rectangle, so a row for two players reads Top, Top, Bottom,
        // Top, Top, Top.
        std::vector<Rect> byIndex;  // for indices -1, 0, 1, 2, 3, 4
    };
    // The tablet flag matters for two players, who then sit side by side with player 0 on the
    // right. For three and for five the rows with and without it agree, and none, one or five
    // players give the whole screen.
    const Case cases[] = {
        {0, false, {Whole, Whole, Whole, Whole, Whole, Whole}},
        {1, false, {Whole, Whole, Whole, Whole, Whole, Whole}},
        {2, false, {Top, Top, Bottom, Top, Top, Top}},
        {2, true, {RightHalf, RightHalf, LeftHalf, RightHalf, RightHalf, RightHalf}},
        {3, false, {Top, Top, BottomLeft, BottomRight, Top, Top}},
        {3, true, {Top, Top, BottomLeft, BottomRight, Top, Top}},
        {4, false, {TopLeft, TopLeft, TopRight, BottomLeft, BottomRight, TopLeft}},
        {5, false, {Whole, Whole, Whole, Whole, Whole, Whole}},
        {5, true, {Whole, Whole, Whole, Whole, Whole, Whole}},
    };
    for (const Case& c : cases) {
        for (int index = -1; index <= 4; ++index) {
            SCOPED_TRACE(testing::Message() << c.players << " players, tablet " << c.tablet << ", index " << index);
            // The list starts at index -1, so the lookup is shifted by one: index -1 reads element
            // 0 and index 4 reads element 5.
            ExpectRect(CameraController::GetCameraBounds(c.players, c.tablet, index),
                       c.byIndex[static_cast<std::size_t>(index + 1)]);
        }
    }
}

// A second call makes nothing twice; a camera that went (with the level it was parked in) is made again, and the
// HUD that lived on is kept.
TEST_F(CameraControllerTest, MakingTheCamerasAgainMakesOnlyWhatIsMissing) {
    CameraController* controller = MakeController(2);
    controller->CreatePlayerCameras();
    ASSERT_EQ(controller->playerCameras().size(), 2u);
    // A Ref turns null once its object is destroyed, so it can tell a surviving camera from one
    // made anew, which a plain pointer could not do reliably.
    Engine::Ref<Camera> first = controller->GetPlayerCamera(0);
    Engine::Ref<Camera> second = controller->GetPlayerCamera(1);
    Engine::Ref<HUD> firstHud = controller->playerHUDs[0];
    controller->CreatePlayerCameras();
    EXPECT_EQ(controller->playerCameras().size(), 2u);
    EXPECT_EQ(controller->playerHUDs.size(), 2u);
    EXPECT_EQ(controller->GetPlayerCamera(0), first.get());
    EXPECT_EQ(controller->GetPlayerCamera(1), second.get());

    // The immediate form removes the camera within this call, so the very next line can expect a
    // null without stepping a frame.
    Engine::Object::DestroyImmediate(first->sceneObject());
    ASSERT_EQ(controller->GetPlayerCamera(0), nullptr);
    controller->CreatePlayerCameras();
    Camera* remade = controller->GetPlayerCamera(0);
    ASSERT_NE(remade, nullptr);
    // A remade camera has to go through the same setup as a first one: the viewport for its index
    // and the culling mask without its own body's layer.
    ExpectRect(remade->rect(), CameraController::GetCameraBounds(0));
    EXPECT_EQ((remade->cullingMask >> Engine::Layers::NameToLayer("Player1Model")) & 1u, 0u) << "its own body hidden";
    EXPECT_EQ(controller->GetPlayerCamera(1), second.get());
    EXPECT_EQ(controller->playerHUDs[0], firstHud);
}

TEST_F(CameraControllerTest, ThreePlayersGetTheirCamerasViewportsAndFieldsOfView) {
    CameraController* controller = MakeController(3);
    controller->CreatePlayerCameras();
    ASSERT_EQ(controller->playerCameras().size(), 3u);
    ASSERT_EQ(controller->playerHUDs.size(), 3u);

    const Rect expected[] = {Top, BottomLeft, BottomRight};
    // A quarter of a 1600 by 900 screen is 800 by 450, the same 16:9 shape as the whole, so 60
    // degrees still fit. The top half is 1600 by 450, twice as wide for its height, and gets 60 /
    // 2 = 30.
    const float fieldOfView[] = {30, 60, 60};  // the full-width half halves it; the quarters keep it
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Camera* camera = controller->GetPlayerCamera(i);
        ASSERT_NE(camera, nullptr);
        EXPECT_NE(camera, mainCamera);
        // New cameras start inactive and come on when SetPlayerCamera places them, so the main
        // camera is not drawn over before a player exists.
        EXPECT_FALSE(camera->sceneObject()->activeSelf());
        ExpectRect(camera->rect(), expected[i]);
        EXPECT_FLOAT_EQ(camera->fieldOfView, fieldOfView[i]);
        EXPECT_FALSE(camera->hasCustomProjection());
        for (int number = 1; number <= 4; ++number) {
            const int layer = Engine::Layers::NameToLayer("Player" + std::to_string(number) + "Model");
            // The layer is a shift count below, and shifting by a negative number is undefined, so
            // an unknown layer name has to end the test here.
            ASSERT_GE(layer, 0);
            // Layer names count from 1 and player indices from 0. Camera 0 must lack the bit of
            // Player1Model and keep those of the other three, so a player sees the others' bodies
            // but not their own.
            EXPECT_EQ((camera->cullingMask >> layer) & 1u, number == i + 1 ? 0u : 1u) << "layer " << number;
        }

        HUD* playerHud = controller->playerHUDs[static_cast<std::size_t>(i)].get();
        ASSERT_NE(playerHud, nullptr);
        EXPECT_EQ(playerHud->transform()->parent(), controller->transform());
        // The HUDs stand 5000 units apart along x, at 0, 5000 and 10000 for the three players.
        EXPECT_EQ(playerHud->transform()->position(), (Vector3{5000.0f * static_cast<float>(i), 0, 0}));
        EXPECT_EQ(playerHud->playerIndex, i);
        Camera* hudCamera = HudCamera(playerHud);
        ASSERT_NE(hudCamera, nullptr);
        EXPECT_FALSE(hudCamera->enabled());
        ExpectRect(hudCamera->rect(), expected[i]);
    }
    // An index below zero or past the last camera gives null rather than reading outside the list,
    // and callers can rely on that.
    EXPECT_EQ(controller->GetPlayerCamera(-1), nullptr);
    EXPECT_EQ(controller->GetPlayerCamera(3), nullptr);

    int visited = 0;
    controller->EachHUD([&](HUD&) { ++visited; });
    EXPECT_EQ(visited, 3);
}

TEST_F(CameraControllerTest, TheSplitScreenIsRemovedToTheWholeScreenAndItsFieldOfView) {
    CameraController* controller = MakeController(3);
    controller->CreatePlayerCameras();
    Camera* camera = controller->GetPlayerCamera(0);
    // A custom projection and a wrong aspect are planted first, since a fresh camera has neither
    // and the checks below would pass even if nothing were reset.
    camera->projectionMatrix(Engine::Matrix4x4(3.0f));
    camera->aspect(0.25f);
    CameraController::RemoveCameraSplitScreen(camera);
    ExpectRect(camera->rect(), Whole);
    // As the first of three players this camera had the halved 30 degrees, so 60 shows that the
    // view was restored along with the rectangle.
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
    EXPECT_FALSE(camera->hasCustomProjection());
    EXPECT_FLOAT_EQ(camera->aspect(), 1600.0f / 900.0f);
}

TEST_F(CameraControllerTest, TheTabletPictureIsTurnedAQuarterEachWayForTheTwoPlayers) {
    Camera* camera = SceneObject::Create("Tablet")->AddComponent<Camera>();
    // The camera sits at the origin and looks along +Z. Unturned, it would show this point above
    // the centre, with x at 0.5 and y greater than 0.5.
    const Vector3 above{0, 1, 10};  // straight ahead and up
    for (const int index : {0, 1}) {
        SCOPED_TRACE(index);
        CameraController::RotateProjectionMatrix(camera, index);
        EXPECT_FLOAT_EQ(camera->aspect(), 900.0f / 800.0f);
        EXPECT_TRUE(camera->hasCustomProjection());
        const Vector3 seen = camera->WorldToViewportPoint(above);
        // After a quarter turn the point's height appears entirely as a sideways offset, so y
        // falls back to the centre and only x tells the direction of the turn.
        EXPECT_NEAR(seen.y, 0.5f, 1e-4f);
        // Player 1's picture turns up into its right, player 0's into its left.
        if (index == 1)
            EXPECT_GT(seen.x, 0.5f);
        else
            EXPECT_LT(seen.x, 0.5f);
    }
}

TEST_F(CameraControllerTest, APlayerCameraGoesOnItsEyeAndTheTransitionCameraParksItAgain) {
    CameraController* controller = MakeController(2);
    controller->CreatePlayerCameras();
    SceneObject* player = SceneObject::Create("Player 1");
    player->transform()->position({7, 0, 3});
    SceneObject* eye = SceneObject::Create("Eye");
    eye->transform()->SetParent(player->transform());
    // The eye is 1.6 above a player standing at (7, 0, 3), so a camera placed on it without an
    // offset of its own must end up at (7, 1.6, 3).
    eye->transform()->localPosition({0, 1.6f, 0});

    controller->SetPlayerCamera(1, eye->transform());
    Camera* camera = controller->GetPlayerCamera(1);
    EXPECT_EQ(camera->transform()->parent(), eye->transform());
    EXPECT_EQ(camera->transform()->position(), (Vector3{7, 1.6f, 3}));
    EXPECT_TRUE(camera->sceneObject()->activeInHierarchy());
    // The main camera gives way as soon as a player's camera is shown, and of the two HUD cameras
    // only the one with the same index comes on.
    EXPECT_FALSE(mainCamera->sceneObject()->activeSelf());
    EXPECT_TRUE(HudCamera(controller->playerHUDs[1].get())->enabled());
    EXPECT_FALSE(HudCamera(controller->playerHUDs[0].get())->enabled());

    // The log is emptied so that the count covers the next call alone. With two players the valid
    // indices are 0 and 1, so index 2 is reported as one error and does not crash.
    log().Clear();
    controller->SetPlayerCamera(2, eye->transform());
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 1);

    controller->HidePlayerCameras();
    EXPECT_FALSE(camera->sceneObject()->activeSelf());
    controller->ShowPlayerCameras();
    EXPECT_TRUE(camera->sceneObject()->activeSelf());

    // Going back to the transition camera undoes SetPlayerCamera: the main camera comes on, the
    // player cameras leave the eye for the parking spot and go inactive, and the HUD cameras are
    // switched off.
    controller->ShowTransitionCamera();
    EXPECT_TRUE(mainCamera->sceneObject()->activeSelf());
    for (const auto& parked : controller->playerCameras()) {
        EXPECT_EQ(parked->transform()->parent(), parking);
        EXPECT_EQ(parked->transform()->position(), parking->position());
        EXPECT_FALSE(parked->sceneObject()->activeSelf());
    }
    for (const auto& each : controller->playerHUDs)
        EXPECT_FALSE(HudCamera(each.get())->enabled());
}

TEST_F(CameraControllerTest, DestroyedPlayerCamerasAndHUDsAreGoneAndForgotten) {
    CameraController* controller = MakeController(2);
    controller->CreatePlayerCameras();
    Engine::Ref<Camera> first = controller->GetPlayerCamera(0);
    Engine::Ref<HUD> firstHud = controller->playerHUDs[0];
    controller->DestroyPlayerCameras();
    // The lists are empty as soon as the call returns, while the objects themselves are checked
    // only after a step, when destruction has taken effect.
    EXPECT_TRUE(controller->playerCameras().empty());
    EXPECT_TRUE(controller->playerHUDs.empty());
    Step();
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(firstHud, nullptr);
}

TEST_F(CameraControllerTest, UnderALowCeilingOrWithNothingAroundTheCameraLooksStraightDownWithAFallbackUp) {
    MakeController(0);
    CameraController* controller = CameraController::instance();
    SceneObject* spawn = SceneObject::Create("Spawn");
    spawn->transform()->SetPositionAndRotation({10, 0, 10}, Engine::Euler(0, 90, 0));
    UseSpawnPoints({spawn->transform()});
    for (const bool ceiling : {true, false}) {
        SCOPED_TRACE(ceiling);
        // The roof is centred at 2.2 and 0.2 thick, so its underside is at 2.1. That is below the
        // 2.5 from which the search finds its view in the open, so no height is left to look from.
        Engine::BoxCollider* roof = ceiling ? Wall("Roof", {10, 2.2f, 10}, {6, 0.2f, 6}) : nullptr;
        // Walls around the spawn point that only heights above the ceiling could see.
        Engine::BoxCollider* far = ceiling ? Wall("Far", {10, 3, 30}, {40, 6, 1}) : nullptr;
        controller->ShowTransitionCamera();
        const Engine::Transform* view = mainCamera->transform();
        EXPECT_EQ(view->position(), (Vector3{10, 1, 10}));
        EXPECT_NEAR(view->forward().y, -1, 1e-4f);
        // The spawn point's forward (+X) becomes the picture's top, so the view is defined and upright to it.
        EXPECT_NEAR(view->up().x, 1, 1e-4f);
        // Looking straight down with the world's up would leave the two directions parallel and
        // the rotation undefined, which could show up as NaN.
        EXPECT_FALSE(std::isnan(view->rotation().w));
        // Both boxes go at once, so the second pass really has nothing around the spawn point and
        // reaches the same fallback by the other route.
        if (roof) Engine::Object::DestroyImmediate(roof->sceneObject());
        if (far) Engine::Object::DestroyImmediate(far->sceneObject());
    }
}

TEST_F(CameraControllerTest, TheTransitionCameraLooksAlongTheLongestFreeViewFromTheLowestHeight) {
    CameraController* controller = MakeController(0);
    SceneObject* spawn = SceneObject::Create("Spawn");
    UseSpawnPoints({spawn->transform()});
    // The inner faces to the north, south and west are 5.5 away, and the one to the east 19.5. The
    // walls reach from y = 0 to 10, so a ray from 2.5 up meets them.
    Wall("North", {0, 5, 6}, {40, 10, 1});
    Wall("South", {0, 5, -6}, {40, 10, 1});
    Wall("West", {-6, 5, 0}, {1, 10, 40});
    Wall("East", {20, 5, 0}, {1, 10, 40});  // the far wall: the longest view
    controller->ShowTransitionCamera();
    const Engine::Transform* view = mainCamera->transform();
    EXPECT_NEAR(view->position().y, 2.5f, 1e-4f);
    const Vector3 forward = view->forward();
    EXPECT_GT(forward.x, 0.9f);
    EXPECT_LT(forward.y, 0);
    EXPECT_NEAR(forward.z, 0, 1e-4f);
    // It aims at the ground below where the longest ray hit: 19.5 m out, 2.5 m down.
    EXPECT_NEAR(forward.y / forward.x, -2.5f / 19.5f, 1e-3f);
}

TEST_F(CameraControllerTest, TransitionShotsWalkThroughTheSpawnPointsAndWrapAround) {
    CameraController* controller = MakeController(0);
    SceneObject* a = SceneObject::Create("A");
    a->transform()->position({0, 0, 0});
    SceneObject* b = SceneObject::Create("B");
    b->transform()->position({50, 0, 0});
    UseSpawnPoints({a->transform(), b->transform()});
    // There are two points and three shots, so the third must come back to the first. With no
    // walls about, the camera stays directly over the point and x can be compared exactly.
    const float xs[] = {0, 50, 0};
    for (const float x : xs) {
        controller->ShowTransitionCamera();
        EXPECT_EQ(mainCamera->transform()->position().x, x);
    }
    // The index names the point for the next shot: it goes 0, 1, 0 and is left at 1 after the
    // third.
    EXPECT_EQ(CameraController::lastSpawnPointIndex, 1);
}

TEST_F(CameraControllerTest, OutsidePlayTheTransitionCameraTurnsAndChangesShotEveryEightSeconds) {
    session->gameMode = GameSession::GameMode::Multiplayer;
    CameraController* controller = MakeController(1);
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B");
    b->transform()->position({50, 0, 0});
    UseSpawnPoints({a->transform(), b->transform()});
    bool playing = false;
    // The flag is captured by reference, so setting it later in the test starts the match for the
    // controller without replacing the hook.
    CameraController::level.isMatchPlaying = [&] { return playing; };
    controller->ShowTransitionCamera();
    const Engine::Quaternion start = mainCamera->transform()->rotation();

    Step(60);
    // Sixty frames are one second of the simulated clock, and the camera turns about one degree in
    // that time.
    EXPECT_NEAR(Engine::Angle(start, mainCamera->transform()->rotation()), 1.0f, 0.05f);
    Step(60 * 7 + 30);  // 8.5 s: the shot changed 0.25 s after the timer ran out
    EXPECT_EQ(mainCamera->transform()->position().x, 50);

    playing = true;
    const Engine::Quaternion held = mainCamera->transform()->rotation();
    // Two seconds would turn the camera by about 2 degrees outside play. An exactly equal rotation
    // shows that it stands still while a match runs.
    Step(120);
    EXPECT_EQ(mainCamera->transform()->rotation(), held);
}

TEST_F(CameraControllerTest, TheMutantWideningRunsOnRealTimeThroughAPause) {
    CameraController* controller = MakeController(3);
    controller->CreatePlayerCameras();
    Camera* camera = controller->GetPlayerCamera(1);  // a quarter: 60 degrees
    // Player cameras are made inactive, so this one is switched on by hand before its field of
    // view is animated over several frames.
    camera->sceneObject()->SetActive(true);
    auto* fov = camera->GetComponent<CameraFOV>();
    SceneObject* weapon = SceneObject::Create("Weapon Camera");
    fov->weaponCameraTrans(weapon->transform());
    GameTime::Pause(true);

    fov->SetMutant(true);
    Step(15);
    // Fifteen frames are 0.25 s, half of the 0.5 s widening: 60 + 30 / 2 = 75 degrees, with the
    // weapon camera at half of its 0.15 shift. The tolerance leaves room for about one frame,
    // which is one degree.
    EXPECT_NEAR(camera->fieldOfView, 75, 1.5f);
    EXPECT_NEAR(weapon->transform()->localPosition().z, 0.075f, 0.01f);
    Step(20);
    EXPECT_NEAR(camera->fieldOfView, 90, 1.5f);
    const float widened = camera->fieldOfView;
    Step(10);
    EXPECT_EQ(camera->fieldOfView, widened);  // finished

    fov->SetMutant(false);
    Step(70);
    // The comparison is tight because the narrowing has to end on the normal view itself. A small
    // remainder would add up over repeated changes.
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
    EXPECT_NEAR(weapon->transform()->localPosition().z, 0, 0.01f);
}

TEST_F(CameraControllerTest, ANewFieldOfViewChangeStopsTheOneStillRunning) {
    CameraController* controller = MakeController(1);
    controller->CreatePlayerCameras();
    Camera* camera = controller->GetPlayerCamera(0);
    camera->sceneObject()->SetActive(true);
    auto* fov = camera->GetComponent<CameraFOV>();
    // Narrowing, then made the mutant again before it ends: the narrowing must not restore the normal view.
    fov->SetMutant(false);
    Step(12);
    fov->SetMutant(true);
    Step(120);
    // The narrowing runs for 12 frames, 0.2 s at 30 degrees a second, which leaves 60 - 6 = 54.
    // Widening from there by nearly 30 passes 54 + 25 = 79. Had the first change gone on to its
    // end, it would have put 60 back.
    EXPECT_GT(camera->fieldOfView, 60 - 0.2f * 30 + 25);
}
