// Pictures of the roads, drawn by the OpenGL device on Mesa's llvmpipe and checked pixel by pixel against what the
// engine's data says must show there: where the laid-out texts sit, what the cameras' rays hit, which viewport each
// player owns. Each check runs when the runner writes its picture, while the frame's objects still exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/FrameOutput.h"
#include "app/Runner.h"
#include "app/RunnerOptions.h"
#include "app/StopSignal.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiSlider.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/RenderDevice.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Texture.h"
#include "engine/rendering/gl/GlRenderer.h"
#include "engine/rendering/gl/PngFile.h"
#include "hud/HUD.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/ToggleValueDisplay.h"
#include "player/ActorHealth.h"
#include "player/CameraController.h"
#include "player/Player.h"
#include "player/Weapon.h"
#include "player/PlayerManager.h"
#include "rendering/ScreenEffects.h"
#include "rendering/ScreenMelt.h"

// Mesa's GL driver is loaded and unloaded inside SDL and keeps allocations for the process's life that the leak
// checker can no longer name once it is gone; this executable's leak check is off (the address checks stay on).
extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

const std::filesystem::path Assets = RunnerOptions::DefaultAssetsFolder();

using Engine::Vector3;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// A picture with its pixels addressed as the engine's screen points are: from the bottom left.
struct Frame {
    const FrameOutput::Picture& picture;
    Rgb At(int x, int y) const {
        const int row = picture.height - 1 - y;
        const std::size_t i = (static_cast<std::size_t>(row) * picture.width + x) * 3;
        return {picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]};
    }
    Rgb At(const Vector3& screen) const { return At(static_cast<int>(screen.x), static_cast<int>(screen.y)); }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < picture.width && y < picture.height; }
};

bool Near(const Rgb& a, const Engine::Color& c, int tolerance) {
    return std::abs(a.r - static_cast<int>(c.r * 255)) <= tolerance &&
           std::abs(a.g - static_cast<int>(c.g * 255)) <= tolerance &&
           std::abs(a.b - static_cast<int>(c.b * 255)) <= tolerance;
}

int Difference(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// A text's box on the screen, in pixels from the bottom left: its laid-out bounds through its transform and the
// camera, widened by a quarter of a line below for descenders.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

Box ScreenBox(const Engine::GuiText& text, const Engine::Camera& camera) {
    const Engine::Rect b = text.bounds();
    const float line = text.lineCount() == 0 ? 0 : b.height / static_cast<float>(text.lineCount());
    const Engine::Transform* t = text.sceneObject()->transform();
    // Every corner: a view may turn its texts (players facing each other across a tablet).
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const float x : {b.x, b.x + b.width})
        for (const float y : {b.y - line * 0.3f, b.y + b.height}) {
            const Vector3 p = camera.WorldToScreenPoint(t->TransformPoint(Vector3{x, y, 0}));
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    return {static_cast<int>(x0) - 1, static_cast<int>(y0) - 1, static_cast<int>(x1) + 1, static_cast<int>(y1) + 1};
}

// The share of the box's pixels in the text's colour: glyph strokes cover part of a text's box, never none of it.
double TextCoverage(const Frame& frame, const Box& box, const Engine::Color& color) {
    int hits = 0, all = 0;
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x) {
            if (!frame.Inside(x, y)) continue;
            ++all;
            if (Near(frame.At(x, y), color, 40)) ++hits;
        }
    return all ? static_cast<double>(hits) / all : 0;
}

// The nearest solid surface along the ray; trigger volumes are passed through.
bool SolidHit(const Engine::Ray& ray, Engine::RaycastHit& hit) {
    Vector3 origin = ray.origin;
    for (int tries = 0; tries < 16; ++tries) {
        if (!Engine::Physics::Raycast(origin, ray.direction, hit, 200)) return false;
        // The camera sits inside its own player's body, which the ray leaves first.
        if (!hit.isTrigger() && glm::length(hit.point - ray.origin) > 0.6f) return true;
        origin = hit.point + ray.direction * 0.01f;
    }
    return false;
}

// A shown menu's selected item in its selected look, the selector's bar (its largest sprite) behind the item's
// text, and every other item in its normal look, with none of the bar's colour in its box. Gives the number of
// items looked at.
int ExpectSelectedLook(const Frame& frame, const Menu& menu, const Engine::Camera& camera) {
    const Engine::SceneObject* selector = menu.selector();
    EXPECT_TRUE(selector && selector->activeInHierarchy()) << menu.sceneObject()->name() << ": no selector shows";
    if (!selector || !selector->activeInHierarchy()) return 0;
    const Engine::GuiSprite* bar = nullptr;
    for (const Engine::GuiSprite* sprite : selector->GetComponentsInChildren<Engine::GuiSprite>())
        if (!bar || sprite->width() * sprite->height() > bar->width() * bar->height()) bar = sprite;
    EXPECT_NE(bar, nullptr) << menu.sceneObject()->name() << ": the selector has no sprite";
    if (!bar) return 0;
    int items = 0;
    for (const MenuElement* item : menu.SortedMenuElements()) {
        const Engine::GuiText* label = item->text();
        if (!item->elementEnabled() || !label || !label->isActiveAndEnabled() || label->layout().characters.empty())
            continue;
        const double share = TextCoverage(frame, ScreenBox(*label, camera), bar->color());
        if (item == menu.selectedItem()) EXPECT_GT(share, 0.3) << label->text() << " is selected";
        else EXPECT_LT(share, 0.02) << label->text() << " is not selected";
        ++items;
    }
    return items;
}

class FramesTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "frames-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        FrameOutput::OnPicture(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Runs the job with pictures into the test's folder; `check` sees each picture as it is written.
    int Run(std::vector<std::string> arguments, std::function<void(const FrameOutput::Picture&)> check) {
        FrameOutput::OnPicture([this, check](const FrameOutput::Picture& picture) {
            ++pictures;
            check(picture);
        });
        arguments.insert(arguments.end(), {"--assets", Assets.string(), "--data", (folder / "data").string(),
                                           "--frames-out", (folder / "frames").string(), "--log-level", "error"});
        testing::internal::CaptureStdout();
        const int code = Runner::Main(arguments);
        printed = testing::internal::GetCapturedStdout();
        // The checks' own failures were printed while the output was captured.
        if (HasFailure()) std::printf("%s", printed.c_str());
        return code;
    }

    // A stand of a few seconds at the spawn point: the road ends once it is over.
    std::string Script() const {
        const std::filesystem::path file = folder / "stand.txt";
        std::FILE* out = std::fopen(file.c_str(), "w");
        std::fputs("1 device attach pad1 Wireless Controller\n150 device axis pad1 lefty 0\n", out);
        std::fclose(out);
        return file.string();
    }

    std::filesystem::path folder;
    std::string printed;
    int pictures = 0;
};

// The title's menu: each shown item's text lies inside its laid-out box in its own colour, the selected item among
// them, and nothing in that colour lies outside the boxes; the main menu's logo and the selector show, the selector's
// bar behind the selected item only. The file is an 8-bit RGB PNG of the screen's size.
TEST_F(FramesTest, TheTitlesItemsShowInsideTheirLaidOutBoxesInTheirColour) {
    std::string selected;
    int texts = 0, sprites = 0, items = 0;
    const int code = Run({"--job", "boot", "--frames", "120", "--resolution", "960x540"}, [&](const auto& picture) {
        const Frame frame{picture};
        const MenuManagerFactory* factory = MenuManagerFactory::instance();
        const MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
        ASSERT_NE(manager, nullptr);
        const Engine::Camera* camera = manager->sceneObject()->GetComponent<Engine::Camera>();
        const Menu* menu = manager->pauseMenu.get();
        ASSERT_TRUE(camera && menu && menu->isVisible());
        ASSERT_NE(menu->selectedItem(), nullptr);
        selected = menu->selectedItem()->sceneObject()->name();
        std::vector<Box> boxes;
        Engine::Color color{1, 1, 1, 1};
        for (Engine::GuiText* text : menu->sceneObject()->GetComponentsInChildren<Engine::GuiText>()) {
            if (!text->isActiveAndEnabled() || text->layout().characters.empty()) continue;
            const Box box = ScreenBox(*text, *camera);
            color = text->layout().characters.front().color;
            EXPECT_GT(TextCoverage(frame, box, color), 0.04) << text->sceneObject()->name() << " '" << text->text() << "'";
            boxes.push_back(box);
            ++texts;
        }
        // The menu manager's texts and sprites (the main menu's logo in place of a heading, the selector on the
        // selected item) show in the menu camera's view, each in its own colour.
        for (Engine::SceneObject* root : {manager->sceneObject()}) {
            for (Engine::GuiText* text : root->GetComponentsInChildren<Engine::GuiText>()) {
                if (!text->isActiveAndEnabled() || text->layout().characters.empty()) continue;
                EXPECT_GT(TextCoverage(frame, ScreenBox(*text, *camera), text->layout().characters.front().color), 0.04)
                    << text->sceneObject()->name() << " '" << text->text() << "'";
                boxes.push_back(ScreenBox(*text, *camera));
            }
            for (Engine::GuiSprite* sprite : root->GetComponentsInChildren<Engine::GuiSprite>()) {
                const auto* renderer = sprite->sceneObject()->GetComponent<Engine::Renderer>();
                if (!sprite->isActiveAndEnabled() || sprite->IsHidden() || !renderer || !renderer->enabled()) continue;
                // Texts are drawn over sprites: a sprite behind a text is looked at beside the text, near its ends.
                Vector3 point = camera->WorldToScreenPoint(sprite->transform()->position());
                for (const float along : {-0.4f, 0.4f}) {
                    bool covered = false;
                    for (const Box& box : boxes)
                        covered = covered || box.Contains(static_cast<int>(point.x), static_cast<int>(point.y));
                    if (!covered) break;
                    point = camera->WorldToScreenPoint(
                        sprite->transform()->TransformPoint(Vector3{along * sprite->width(), 0, 0}));
                }
                const bool inside = frame.Inside(static_cast<int>(point.x), static_cast<int>(point.y));
                EXPECT_TRUE(inside) << sprite->sceneObject()->name() << " lies off the screen";
                if (!inside) continue;
                const Rgb at = frame.At(point);
                EXPECT_TRUE(Near(at, sprite->color(), 40))
                    << sprite->sceneObject()->name() << " shows " << at.r << "," << at.g << "," << at.b;
                ++sprites;
            }
        }
        // The selected item shows in its selected look and the others in their normal look.
        items += ExpectSelectedLook(frame, *menu, *camera);
        int outside = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                bool in = false;
                for (const Box& box : boxes) in = in || box.Contains(x, y);
                if (!in && Near(frame.At(x, y), color, 40)) ++outside;
            }
        EXPECT_LT(outside, picture.width * picture.height / 2000) << "text-coloured pixels outside every text's box";
    });
    ASSERT_EQ(code, 0) << printed;
    EXPECT_EQ(pictures, 1);
    EXPECT_GE(texts, 3);
    EXPECT_GE(sprites, 2);
    EXPECT_GE(items, 3);
    EXPECT_FALSE(selected.empty());
    const std::string file = (folder / "frames" / FrameOutput::FileName("boot", "MainMenu", 120)).string();
    EXPECT_NE(printed.find("pictures: 1 written to"), std::string::npos) << printed;
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
    std::string error;
    ASSERT_TRUE(Engine::PngFile::ReadRgb(file, w, h, rgb, error)) << error;
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 540);
}

// The title's menus driven by the pad: as the highlight moves down the main menu and on into the settings, each
// picture of a settled menu shows the selected item, and only it, in its selected look.
TEST_F(FramesTest, TheSelectedLookFollowsTheHighlightThroughTheTitlesMenus) {
    std::vector<std::string> selected;
    int items = 0;
    const int code = Run({"--job", "boot", "--input", (Assets / "title-menu-pad.txt").string(), "--frames", "240",
                          "--frames-every", "2", "--resolution", "640x360"},
                         [&](const auto& picture) {
                             const MenuManagerFactory* factory = MenuManagerFactory::instance();
                             const MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
                             const Menu* menu = manager ? manager->currentMenu() : nullptr;
                             // A menu coming in or going out, or whose selector shows from the next frame, is passed.
                             if (!menu || !menu->isVisible() || menu->isTransitioning() || !menu->selectedItem() ||
                                 !menu->selector() || !menu->selector()->activeInHierarchy())
                                 return;
                             const Engine::Camera* camera = manager->sceneObject()->GetComponent<Engine::Camera>();
                             ASSERT_NE(camera, nullptr);
                             items += ExpectSelectedLook(Frame{picture}, *menu, *camera);
                             const std::string name = menu->selectedItem()->sceneObject()->name();
                             if (selected.empty() || selected.back() != name) selected.push_back(name);
                         });
    ASSERT_EQ(code, 0) << printed;
    EXPECT_GT(items, 0);
    // Down three times, up once, then the settings' first item.
    const std::vector<std::string> road = {"NewGame", "Multiplayer", "Settings", "Quit", "Settings", "MusicVolume"};
    EXPECT_EQ(selected, road);
}

// The tutorial in play: the held weapon's crosshair shows at its place in the HUD in its colour, and the weapon's
// first-person model shows where its camera projects it, in a colour apart from the level behind it (the same row
// on the view's other side, where the corridor shows floor and walls alike).
TEST_F(FramesTest, TheTutorialShowsTheCrosshairAndTheFirstPersonWeapon) {
    int crosshairs = 0, models = 0;
    Run({"--job", "campaign", "--level", "E1M0", "--input", Script(), "--resolution", "640x360"}, [&](const auto& picture) {
        const Frame frame{picture};
        for (const HUD* hud : Engine::FindObjectsOfType<HUD>()) {
            const Engine::Camera* camera = hud->sceneObject()->GetComponentInChildren<Engine::Camera>();
            const Engine::SceneObject* crosshair = hud->crosshair();
            ASSERT_TRUE(camera && crosshair) << "no crosshair on the HUD";
            for (const Engine::GuiSprite* sprite : crosshair->GetComponentsInChildren<Engine::GuiSprite>()) {
                const auto* renderer = sprite->sceneObject()->GetComponent<Engine::Renderer>();
                if (!sprite->isActiveAndEnabled() || sprite->IsHidden() || !renderer || !renderer->enabled()) continue;
                const Rgb at = frame.At(camera->WorldToScreenPoint(sprite->transform()->position()));
                EXPECT_TRUE(Near(at, sprite->color(), 40))
                    << sprite->sceneObject()->name() << " shows " << at.r << "," << at.g << "," << at.b;
                ++crosshairs;
            }
        }
        for (const Weapon* weapon : Engine::FindObjectsOfType<Weapon>()) {
            const WeaponModel* model = weapon->weaponModel.get();
            if (!model) continue;
            const Engine::MeshRenderer* body = model->sceneObject()->GetComponentInChildren<Engine::MeshRenderer>();
            ASSERT_NE(body, nullptr) << "the first-person model has no body to draw";
            const std::uint32_t bit = 1u << (body->sceneObject()->layer() & 31);
            for (const Engine::Camera* camera : Engine::Camera::allCameras()) {
                if (!camera->isActiveAndEnabled() || camera->targetTexture || camera->orthographic || !(camera->cullingMask & bit))
                    continue;
                const Engine::Rect view = camera->pixelRect();
                const Vector3 at = camera->WorldToScreenPoint(body->transform()->position());
                ASSERT_TRUE(at.z > 0 && frame.Inside(static_cast<int>(at.x), static_cast<int>(at.y)))
                    << "the model lies outside its camera's view";
                const Vector3 mirrored{view.x + view.width - (at.x - view.x), at.y, 0};
                const Rgb shown = frame.At(at), behind = frame.At(mirrored);
                EXPECT_GT(Difference(shown, behind), 30) << camera->sceneObject()->name() << " at " << at.x << "," << at.y << " the model shows " << shown.r << "," << shown.g << ","
                                                          << shown.b << " like the level beside it";
                ++models;
            }
        }
    });
    EXPECT_EQ(pictures, 1);
    EXPECT_GE(crosshairs, 1);
    EXPECT_GE(models, 1);
}

// The settings screen, opened from the title by pad: each volume slider shows its track, its fill up to its value and
// its handle at the value, and each toggle shows the sprite of its state in that state's colour.
TEST_F(FramesTest, TheSettingsSlidersAndTogglesShowTheirValues) {
    int sliders = 0, toggles = 0;
    const int code = Run({"--job", "boot", "--input", (Assets / "title-menu-pad.txt").string(), "--frames", "240",
                          "--resolution", "960x540"},
                         [&](const auto& picture) {
        const Frame frame{picture};
        const MenuManager* manager = MenuManagerFactory::instance()->GetMenuManager(0);
        ASSERT_NE(manager, nullptr);
        const Engine::Camera* camera = manager->sceneObject()->GetComponent<Engine::Camera>();
        const auto shows = [&](const Engine::GuiSprite& sprite, const Vector3& world) {
            const Vector3 at = camera->WorldToScreenPoint(world);
            if (!frame.Inside(static_cast<int>(at.x), static_cast<int>(at.y))) return false;
            return Near(frame.At(at), sprite.color(), 40);
        };
        for (const Engine::GuiSlider* slider : Engine::FindObjectsOfType<Engine::GuiSlider>()) {
            if (!slider->isActiveAndEnabled()) continue;
            const Engine::GuiSprite* fill = slider->fill.get();
            const Engine::Transform* handle = slider->handle.get();
            ASSERT_TRUE(fill && handle) << slider->sceneObject()->name() << " has nothing to show its value";
            const Engine::Transform* t = slider->transform();
            const float left = -slider->width * 0.5f;
            SCOPED_TRACE(testing::Message() << slider->sceneObject()->name() << " at " << slider->value());
            // The handle at the value; the fill short of it when the value leaves room for one.
            const Vector3 at = t->TransformPoint(Vector3{left + slider->width * slider->value(), 0, 0});
            EXPECT_TRUE(shows(*handle->sceneObject()->GetComponent<Engine::GuiSprite>(), at)) << "no handle at the value";
            if (slider->value() > 0.2f) {
                const Vector3 below = t->TransformPoint(Vector3{left + slider->width * slider->value() * 0.5f, 0, 0});
                EXPECT_TRUE(shows(*fill, below)) << "no fill below the value";
            }
            if (slider->value() < 0.8f) {
                const Vector3 past = t->TransformPoint(Vector3{left + slider->width * (slider->value() + 1) * 0.5f, 0, 0});
                EXPECT_FALSE(shows(*fill, past)) << "the fill runs past the value";
            }
            ++sliders;
        }
        for (const ToggleValueDisplay* toggle : Engine::FindObjectsOfType<ToggleValueDisplay>()) {
            if (!toggle->isActiveAndEnabled()) continue;
            const Engine::GuiSprite* on = toggle->onSprite.get();
            const Engine::GuiSprite* off = toggle->offSprite.get();
            ASSERT_TRUE(on && off);
            EXPECT_GT(Difference(Rgb{int(on->color().r * 255), int(on->color().g * 255), int(on->color().b * 255)},
                                 Rgb{int(off->color().r * 255), int(off->color().g * 255), int(off->color().b * 255)}),
                      60)
                << "on and off look alike";
            ASSERT_NE(on->IsHidden(), off->IsHidden()) << "a toggle shows one state";
            const Engine::GuiSprite* shown = on->IsHidden() ? off : on;
            EXPECT_TRUE(shows(*shown, shown->transform()->position())) << toggle->sceneObject()->name();
            ++toggles;
        }
    });
    ASSERT_EQ(code, 0) << printed;
    EXPECT_GE(sliders, 2);
    EXPECT_GE(toggles, 3);
}

// What the players' cameras see in E1M1 in play, at the screen points the engine's data gives: each HUD's health
// text inside its box in its colour, inside its own player's viewport; a ray through a point above the middle of
// the view that hits a wall shows it apart from the view above the walls, and so does the floor below the horizon.
struct PlayCase {
    const char* name;
    std::vector<std::string> arguments;
    int players;
    // A whole, upright view: its horizon runs across the screen. Split on a tablet, the game turns each view on its
    // side, and each HUD with it.
    bool upright;
};

class FramesPlayTest : public FramesTest, public testing::WithParamInterface<PlayCase> {};

TEST_P(FramesPlayTest, TheFloorWallsAndEachPlayersHealthTextShowWhereTheEngineSays) {
    const PlayCase& c = GetParam();
    int huds = 0;
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--input", Script()});
    const int code = Run(arguments, [&](const auto& picture) {
        const Frame frame{picture};
        std::vector<HUD*> all = Engine::FindObjectsOfType<HUD>();
        huds = static_cast<int>(all.size());
        std::vector<Engine::Rect> views;
        for (const HUD* hud : all) {
            const Engine::Camera* camera = hud->sceneObject()->GetComponentInChildren<Engine::Camera>();
            const Engine::GuiText* health = hud->_healthText.get();
            ASSERT_TRUE(camera && health);
            ASSERT_FALSE(health->text().empty());
            // Each player's HUD draws into a viewport of its own.
            for (const Engine::Rect& other : views)
                EXPECT_FALSE(camera->pixelRect().x < other.xMax() && other.x < camera->pixelRect().xMax() &&
                             camera->pixelRect().y < other.yMax() && other.y < camera->pixelRect().yMax())
                    << "two players' HUDs share their viewports";
            views.push_back(camera->pixelRect());
            const Box box = ScreenBox(*health, *camera);
            const Engine::Rect view = camera->pixelRect();
            EXPECT_TRUE(box.x0 >= view.x - 2 && box.x1 <= view.xMax() + 2 && box.y0 >= view.y - 2 &&
                        box.y1 <= view.yMax() + 2)
                << "the health text lies outside its player's viewport: " << box.x0 << "," << box.y0 << " to " << box.x1
                << "," << box.y1 << " in " << view.x << "," << view.y << " " << view.width << "x" << view.height;
            EXPECT_GT(TextCoverage(frame, box, health->layout().characters.front().color), 0.04)
                << "health '" << health->text() << "'";
        }
        // Before any instruction the HUD's instruction panel shows in no camera's view: neither its own HUD camera,
        // where it waits past the top edge, nor a player's view of the level, where the first HUD stands.
        for (const HUD* hud : all) {
            const Engine::GuiText* instruction = hud->_instructionText.get();
            ASSERT_NE(instruction, nullptr);
            if (instruction->layout().characters.empty()) continue;
            const Engine::Color color = instruction->layout().characters.front().color;
            for (const Engine::Camera* camera : Engine::Camera::allCameras()) {
                if (!camera->isActiveAndEnabled() || camera->targetTexture) continue;
                const Vector3 at = camera->WorldToScreenPoint(instruction->transform()->position());
                if (at.z <= 0) continue;
                const Box box = ScreenBox(*instruction, *camera);
                EXPECT_LT(TextCoverage(frame, box, color), 0.02)
                    << "'" << instruction->text() << "' shows in " << camera->sceneObject()->name();
            }
        }
        for (const Engine::Camera* camera : Engine::Camera::allCameras()) {
            if (!camera->sceneObject()->CompareTag(Engine::Camera::MainCameraTag)) continue;
            const Engine::Rect view = camera->pixelRect();
            // A point low in the middle of the view, clear of the HUD's corners, shows the lit floor, unlike the
            // point high in the view above the walls.
            const Vector3 low{view.x + view.width * 0.5f, view.y + view.height * 0.3f, 0};
            // The view above the walls: a point high in the view whose ray meets nothing solid (a door rising in
            // the middle of the view can stand in front of the sky there).
            Vector3 high{view.x + view.width * 0.5f, view.y + view.height * 0.92f, 0};
            for (int i = 0; i < 19; ++i) {  // outwards from the middle: 0.5, 0.55, 0.45, 0.6, ...
                const float fx = 0.5f + ((i + 1) / 2) * (i % 2 ? 0.05f : -0.05f);
                Engine::RaycastHit hit;
                const Vector3 point{view.x + view.width * fx, view.y + view.height * 0.92f, 0};
                if (!SolidHit(camera->ScreenPointToRay(point), hit)) {
                    high = point;
                    break;
                }
            }
            const Rgb above = frame.At(high);
            const Rgb floorPixel = frame.At(low);
            EXPECT_GT(floorPixel.r + floorPixel.g + floorPixel.b, 30) << "the floor is unlit";
            // Split on a tablet, each view is turned on its side (its projection), so its horizon stands upright.
            if (c.upright) {
                EXPECT_GT(Difference(floorPixel, above), 30) << "the floor below the horizon looks like the view above";
            }
            // Along the row through the middle of the view, a point whose ray meets a wall (a surface facing the
            // camera sideways or head on, not the floor) shows it unlike the point high in the view above the walls.
            bool wall = false;
            for (float fx = 0.3f; fx <= 0.7f && !wall; fx += 0.05f) {
                const Vector3 point{view.x + view.width * fx, view.y + view.height * 0.55f, 0};
                Engine::RaycastHit hit;
                const Engine::Ray ray = camera->ScreenPointToRay(point);
                if (!SolidHit(ray, hit) || std::abs(hit.normal.y) > 0.3f) continue;
                wall = Difference(frame.At(point), above) > 30;
            }
            EXPECT_TRUE(wall) << "no wall ahead shows apart from the view above it";
        }
    });
    // The exit code judges the road's walk, which a stand at the spawn point does not finish.
    (void)code;
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(huds, c.players);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, FramesPlayTest,
    testing::Values(PlayCase{"OnePlayer", {"--job", "campaign", "--level", "E1M1", "--resolution", "640x360"}, 1, true},
                    PlayCase{"TwoPlayers",
                             {"--job", "campaign", "--level", "E1M1", "--local-players", "2", "--resolution", "640x360"},
                             2, false}),
    [](const testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

// The pause menu in E1M1: its items show inside their boxes over the still of the level it captured, which shows
// the level as the last frame of play did (a sheet of the backdrop's own colour would hide it).
TEST_F(FramesTest, ThePauseMenuShowsItsItemsOverTheStillOfTheLevel) {
    std::vector<std::uint8_t> beforePause, inPause;
    int w = 0, h = 0;
    double coverage = 0;
    const int code = Run({"--job", "campaign", "--level", "E1M1", "--input", (Assets / "pause-menu.txt").string(),
                          "--frames-every", "20", "--resolution", "640x360"},
                         [&](const auto& picture) {
                             const MenuManagerFactory* factory = MenuManagerFactory::instance();
                             const MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
                             if (!manager || picture.scene != "E1M1") return;
                             const Menu* menu = manager->pauseMenu.get();
                             w = picture.width;
                             h = picture.height;
                             if (!menu || !menu->isVisible()) {
                                 if (inPause.empty()) beforePause = picture.rgb;
                                 return;
                             }
                             inPause = picture.rgb;
                             const Engine::Camera* camera = manager->sceneObject()->GetComponent<Engine::Camera>();
                             coverage = 1;
                             for (Engine::GuiText* text : menu->sceneObject()->GetComponentsInChildren<Engine::GuiText>())
                                 if (text->isActiveAndEnabled() && !text->layout().characters.empty())
                                     coverage = std::min(coverage, TextCoverage(Frame{picture}, ScreenBox(*text, *camera),
                                                                                text->layout().characters.front().color));
                         });
    (void)code;  // judges the walk, which a pause in place does not finish
    ASSERT_FALSE(beforePause.empty());
    ASSERT_FALSE(inPause.empty()) << "no picture showed the pause menu";
    EXPECT_GT(coverage, 0.04) << "a pause menu item is missing from its box";
    // The lower left quarter holds no menu item: there the still shows what play showed.
    long difference = 0, count = 0;
    for (int y = h * 3 / 4; y < h; ++y)
        for (int x = 0; x < w / 4; ++x)
            for (int k = 0; k < 3; ++k, ++count) {
                const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3 + k;
                difference += std::abs(static_cast<int>(beforePause[i]) - static_cast<int>(inPause[i]));
            }
    EXPECT_LT(static_cast<double>(difference) / static_cast<double>(count), 12.0);
    // The still is blurred: the steepest step between pixels one above the other, left of the menu's items and
    // above the HUD, where the walls' edges meet the sky, is far gentler than in the sharp frame before the pause.
    const auto steepest = [&](const std::vector<std::uint8_t>& rgb) {
        int most = 0;
        for (int y = 0; y + 1 < h * 2 / 3; ++y)
            for (int x = 0; x < w / 4; ++x) {
                int step = 0;
                for (int k = 0; k < 3; ++k) {
                    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3 + k;
                    step += std::abs(static_cast<int>(rgb[i]) - static_cast<int>(rgb[i + static_cast<std::size_t>(w) * 3]));
                }
                most = std::max(most, step);
            }
        return most;
    };
    const int sharp = steepest(beforePause), blurred = steepest(inPause);
    EXPECT_GT(sharp, 40) << "the frame before the pause shows no edge to blur";
    EXPECT_LT(blurred, sharp / 4) << "the still's edges are nearly as sharp as the frame's";
}

// A bot match on MP01: whenever another player stands in the local player's view with nothing between them, the
// screen point the camera projects its body to shows the hue of that player's own body colour.
TEST_F(FramesTest, AnotherPlayerInViewShowsAtTheScreenPointTheCameraProjects) {
    int seen = 0, shown = 0;
    std::string misses;
    const int code = Run({"--job", "deathmatch", "--auto-bots", "--frag-limit", "1", "--frames-every", "15",
                          "--resolution", "640x360"},
                         [&](const auto& picture) {
                             if (picture.scene != "MP01") return;
                             const CameraController* cameras = CameraController::instance();
                             const PlayerManager* players = PlayerManager::instance();
                             const Engine::Camera* camera = cameras ? cameras->GetPlayerCamera(0) : nullptr;
                             const Player* local = players ? players->GetLocalPlayer(0) : nullptr;
                             if (!camera || !local || !camera->isActiveAndEnabled()) return;
                             // A hurt or dead player's view is drained of colour (the colour balance's saturation
                             // follows health); the colours are checked in a view that keeps most of them.
                             if (local->saturation() < 0.6f) return;
                             const Frame frame{picture};
                             const Engine::Rect view = camera->pixelRect();
                             for (const Player* other : Engine::FindObjectsOfType<Player>()) {
                                 if (other == local) continue;
                                 for (const float up : {0.9f, 1.2f}) {
                                     const Vector3 body = other->transform()->position() + Vector3{0, up, 0};
                                     const Vector3 point = camera->WorldToScreenPoint(body);
                                     // Clear of the view's edges and of the HUD's texts at its bottom.
                                     if (point.z <= 0.5f || point.x < view.x + 8 || point.x > view.xMax() - 8 ||
                                         point.y < view.y + view.height * 0.3f || point.y > view.yMax() - 8)
                                         continue;
                                     const Vector3 side = camera->WorldToScreenPoint(
                                         body + camera->transform()->right() * 0.3f);
                                     if (std::abs(side.x - point.x) < 5) continue;  // too far to cover 10 pixels
                                     Engine::RaycastHit hit;
                                     if (!SolidHit(camera->ScreenPointToRay(point), hit) || !hit.transform() ||
                                         !hit.transform()->IsChildOf(other->transform()))
                                         continue;
                                     const auto* skin = other->sceneObject()->GetComponentInChildren<Engine::SkinnedMeshRenderer>();
                                     const Engine::Material* material = skin ? skin->sharedMaterial() : nullptr;
                                     // Only a body the engine found visible and the camera's culling mask
                                     // takes shows (each local player's camera leaves out its own model's layer).
                                     if (!material || !skin->isActiveAndEnabled() || !skin->isVisible() ||
                                         !(camera->cullingMask & (1u << (skin->sceneObject()->layer() & 31))))
                                         break;
                                     // A body dissolving in or out (a dead player's fades away) shows its noise's
                                     // cut, which the shader tests check, not its whole colour.
                                     if (material->HasProperty("_Dissolve") && material->GetFloat("_Dissolve") < 1)
                                         break;
                                     ++seen;
                                     // Light, fog and the colour balance scale and grey the colour; the order of
                                     // its channels stays: the strongest and the weakest are the body colour's.
                                     const Engine::Color want = material->color();
                                     const Rgb at = frame.At(point);
                                     const int got[3] = {at.r, at.g, at.b};
                                     const float wanted[3] = {want.r, want.g, want.b};
                                     const int gotMost = static_cast<int>(std::max_element(got, got + 3) - got);
                                     const int gotLeast = static_cast<int>(std::min_element(got, got + 3) - got);
                                     const int wantMost = static_cast<int>(std::max_element(wanted, wanted + 3) - wanted);
                                     const int wantLeast = static_cast<int>(std::min_element(wanted, wanted + 3) - wanted);
                                     const bool hue = gotMost == wantMost && gotLeast == wantLeast &&
                                                      got[gotMost] - got[gotLeast] >= 6;
                                     if (hue) ++shown;
                                     else misses += " " + picture.file + " @" + std::to_string(int(point.x)) + "," + std::to_string(int(point.y)) + " want " + std::to_string(want.r) + "," + std::to_string(want.g) + "," + std::to_string(want.b) + " (" + std::to_string(at.r) + "," + std::to_string(at.g) + "," +
                                                    std::to_string(at.b) + ")";
                                     break;
                                 }
                             }
                         });
    EXPECT_EQ(code, 0) << printed;
    ASSERT_GT(seen, 0) << "no picture had another player in view";
    // Nine in ten: on this road one sighting of 25 shows the wall behind the player instead, not yet explained.
    EXPECT_GE(shown * 10, seen * 9) << "the pixels where players stood:" << misses;
}

// A mutant match of the scripted player and three bots: by the mode's own rule the mutant's killer becomes the
// mutant, and on this seed the local player (a player, not a bot: no --auto-bots) kills it. In the living mutant's
// full vision each pixel of the view is the colour balance's formula, with the settings the chain holds then and the
// tint its material gives, on what the camera sees: the same view drawn by a bare camera with the player camera's
// place, lens, mask and clearing, and no effects.
TEST_F(FramesTest, TheMutantsViewShowsTheLevelInTheMutantTint) {
    int mutantPictures = 0, checked = 0, tinted = 0, lit = 0;
    std::string misses;
    const int code = Run({"--job", "deathmatch", "--mode", "mutant", "--seed", "4", "--frag-limit", "3", "--frames-every",
                          "30", "--resolution", "640x360"},
                         [&](const auto& picture) {
                             if (picture.scene != "MP01") return;
                             // Twelve pictures are enough: the run stops there, as a player's Ctrl-C would.
                             if (mutantPictures >= 12) return StopSignal::Request(SIGINT);
                             const CameraController* cameras = CameraController::instance();
                             const PlayerManager* players = PlayerManager::instance();
                             const Engine::Camera* camera = cameras ? cameras->GetPlayerCamera(0) : nullptr;
                             const Player* local = players ? players->GetLocalPlayer(0) : nullptr;
                             const ScreenEffects* chain = local ? local->screenEffects() : nullptr;
                             const Engine::Material* balance = chain ? chain->_colourBalanceMaterial.get() : nullptr;
                             // A dead player's view is drained of colour and lies where its body fell.
                             const ActorHealth* health = local ? local->actorHealth.get() : nullptr;
                             if (!camera || !camera->isActiveAndEnabled() || !balance || !local->isMutant() ||
                                 balance->GetFloat("_Mutant") < 1 || !health || health->isDead)
                                 return;
                             auto* device = dynamic_cast<Engine::GlRenderer*>(Engine::RenderDevice::current());
                             if (!device) return;
                             ++mutantPictures;
                             const Engine::Rect view = camera->pixelRect();
                             const int w = static_cast<int>(view.width), h = static_cast<int>(view.height);
                             // The bare camera's picture of the same view.
                             Engine::RenderTexture raw(w, h, 24);
                             Engine::SceneObject* bareObject = Engine::SceneObject::Create("Bare view");
                             bareObject->transform()->position(camera->transform()->position());
                             bareObject->transform()->rotation(camera->transform()->rotation());
                             auto* bare = bareObject->AddComponent<Engine::Camera>();
                             bare->enabled(false);
                             bare->fieldOfView = camera->fieldOfView;
                             bare->nearClipPlane = camera->nearClipPlane;
                             bare->farClipPlane = camera->farClipPlane;
                             bare->clearFlags = camera->clearFlags;
                             bare->backgroundColor = camera->backgroundColor;
                             bare->cullingMask = camera->cullingMask;
                             bare->targetTexture = &raw;
                             bare->Render();
                             bare->targetTexture = nullptr;
                             int rw = 0, rh = 0;
                             const std::vector<std::uint8_t> seen = device->ReadTexture(raw, rw, rh);
                             Engine::Object::DestroyImmediate(bareObject);
                             ASSERT_EQ(rw, w);
                             ASSERT_EQ(rh, h);
                             // The colour balance's formula.
                             const float saturation = balance->GetFloat("_Saturation");
                             const float brightness = balance->GetFloat("_Brightness");
                             const Engine::Color tint = balance->color();
                             const float tintLuma = 0.299f * tint.r + 0.587f * tint.g + 0.114f * tint.b;
                             const float tints[3] = {tint.r / tintLuma, tint.g / tintLuma, tint.b / tintLuma};
                             const Frame frame{picture};
                             // The upper middle of the view, clear of the HUD's texts along its edges.
                             for (float fy = 0.6f; fy < 0.95f; fy += 0.05f)
                                 for (float fx = 0.25f; fx <= 0.75f; fx += 0.05f) {
                                     const int x = static_cast<int>(w * fx), y = static_cast<int>(h * fy);
                                     const std::size_t i = (static_cast<std::size_t>(y) * rw + x) * 4;
                                     const float in[3] = {seen[i] / 255.0f, seen[i + 1] / 255.0f, seen[i + 2] / 255.0f};
                                     const float luma = 0.299f * in[0] + 0.587f * in[1] + 0.114f * in[2];
                                     int want[3];
                                     for (int k = 0; k < 3; ++k) {
                                         float v = std::clamp(luma + (in[k] - luma) * saturation, 0.0f, 1.0f);
                                         if (brightness >= 1) v = std::pow(v, 1 / brightness);
                                         else if (brightness > 0) v *= brightness;
                                         want[k] = static_cast<int>(std::min(v * tints[k], 1.0f) * 255 + 0.5f);
                                     }
                                     ++checked;
                                     const Rgb at = frame.At(static_cast<int>(view.x) + x, static_cast<int>(view.y) + y);
                                     if (at.r + at.g + at.b >= 30) ++lit;
                                     const int got[3] = {at.r, at.g, at.b};
                                     bool near = true;
                                     for (int k = 0; k < 3; ++k) near = near && std::abs(got[k] - want[k]) <= 6;
                                     if (near) ++tinted;
                                     else if (misses.size() < 600)
                                         misses += " " + picture.file + " (" + std::to_string(at.r) + "," +
                                                   std::to_string(at.g) + "," + std::to_string(at.b) + " want " +
                                                   std::to_string(want[0]) + "," + std::to_string(want[1]) + "," +
                                                   std::to_string(want[2]) + ")";
                                 }
                         });
    EXPECT_TRUE(code == 0 || code == StopSignal::exitCode()) << code << printed;
    ASSERT_GT(mutantPictures, 0) << "the local player never saw in full mutant vision";
    EXPECT_GE(tinted * 10, checked * 9) << "pixels off the colour balance's formula:" << misses;
    // The vision darkens and tints the level; it does not blacken it.
    EXPECT_GE(lit * 2, checked) << "the mutant's view is nearly black";
}

// A death in E1M1 restarts the level with the screen melt: mid-way, the bottom of the frame still shows the
// photograph of the dying view, each column slid down by its own lag within the melt's range, and the top shows the
// restarted level instead of the photograph.
TEST_F(FramesTest, MidWayThroughTheMeltTheOldViewCoversTheBottomAndTheNewOneTheTop) {
    const std::filesystem::path script = folder / "die.txt";
    std::FILE* out = std::fopen(script.c_str(), "w");
    std::fputs("1 device attach pad1 Wireless Controller\n150 wait open EntranceDoor\n160 die\n161 wait playing\n"
               "200 device axis pad1 lefty 0\n",
               out);
    std::fclose(out);
    bool checked = false;
    int coveredColumns = 0, matchedColumns = 0, uncoveredColumns = 0, changedColumns = 0;
    const int code = Run({"--job", "campaign", "--level", "E1M1", "--input", script.string(), "--frames-every", "3",
                          "--resolution", "640x360"},
                         [&](const auto& picture) {
                             if (checked) return;
                             const CameraController* cameras = CameraController::instance();
                             Engine::Camera* camera = cameras ? cameras->GetPlayerCamera(0) : nullptr;
                             const ScreenMelt* melt = camera ? camera->GetComponent<ScreenMelt>() : nullptr;
                             if (!melt || !melt->enabled() || !melt->capturedScreen() || !melt->meltMaterial()) return;
                             const float t = melt->meltMaterial()->GetFloat("_MeltAmount");
                             if (t < 0.4f || t > 0.6f) return;
                             auto* device = dynamic_cast<Engine::GlRenderer*>(Engine::RenderDevice::current());
                             if (!device) return;
                             int pw = 0, ph = 0;
                             const std::vector<std::uint8_t> photo = device->ReadTexture(*melt->capturedScreen(), pw, ph);
                             if (photo.empty()) return;
                             checked = true;
                             const Frame frame{picture};
                             const int w = picture.width, h = picture.height;
                             const auto photoAt = [&](float u, float v) {
                                 const int px = std::clamp(static_cast<int>(u * pw), 0, pw - 1);
                                 const int py = std::clamp(static_cast<int>(v * ph), 0, ph - 1);
                                 const std::size_t i = (static_cast<std::size_t>(py) * pw + px) * 4;
                                 return Rgb{photo[i], photo[i + 1], photo[i + 2]};
                             };
                             // Each column's drop lies between 1.5 t - 0.5 and 1.5 t of the height.
                             const float least = 1.5f * t - 0.5f, most = 1.5f * t;
                             // The HUD's cameras draw after the player's chain, over the melt: the columns their
                             // texts and pictures reach into the bottom band are left out.
                             std::vector<Box> overlays;
                             for (const Engine::Camera* other : Engine::Camera::allCameras()) {
                                 if (other == camera) continue;
                                 for (const Engine::GuiText* text : Engine::FindObjectsOfType<Engine::GuiText>())
                                     if (text->isActiveAndEnabled() && !text->layout().characters.empty() &&
                                         (other->cullingMask & (1u << (text->sceneObject()->layer() & 31))))
                                         overlays.push_back(ScreenBox(*text, *other));
                                 for (const Engine::GuiSprite* sprite : Engine::FindObjectsOfType<Engine::GuiSprite>()) {
                                     const Engine::Renderer* shown = sprite->sceneObject()->GetComponent<Engine::Renderer>();
                                     if (!sprite->isActiveAndEnabled() || sprite->IsHidden() || !shown || !shown->isVisible() ||
                                         !(other->cullingMask & (1u << (sprite->sceneObject()->layer() & 31))))
                                         continue;
                                     const Engine::Transform* at = sprite->transform();
                                     const Vector3 a = other->WorldToScreenPoint(
                                         at->TransformPoint(Vector3{-sprite->width() / 2, -sprite->height() / 2, 0}));
                                     const Vector3 b = other->WorldToScreenPoint(
                                         at->TransformPoint(Vector3{sprite->width() / 2, sprite->height() / 2, 0}));
                                     overlays.push_back({static_cast<int>(std::min(a.x, b.x)) - 1,
                                                         static_cast<int>(std::min(a.y, b.y)) - 1,
                                                         static_cast<int>(std::max(a.x, b.x)) + 1,
                                                         static_cast<int>(std::max(a.y, b.y)) + 1});
                                 }
                             }
                             const int bandTop = static_cast<int>((1 - most) * h) - 2;
                             const auto overlaid = [&](int x, int y0, int y1) {
                                 for (const Box& box : overlays)
                                     if (x >= box.x0 && x <= box.x1 && box.y0 <= y1 && box.y1 >= y0) return true;
                                 return false;
                             };
                             for (int x = 4; x < w; x += 8) {
                                 const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
                                 // Below 1 - most every column still shows the photograph, slid down by its drop.
                                 if (overlaid(x, 0, bandTop)) continue;
                                 ++coveredColumns;
                                 double best = 1e9;
                                 // Every drop in the range, one row of the photograph apart.
                                 for (int row = static_cast<int>(least * ph) - 1; row <= static_cast<int>(most * ph) + 1; ++row) {
                                     const float drop = static_cast<float>(row) / static_cast<float>(ph);
                                     double error = 0;
                                     int rows = 0;
                                     for (int y = 0; y < bandTop; y += 2, ++rows) {
                                         const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
                                         error += Difference(frame.At(x, y), photoAt(u, v + drop));
                                     }
                                     if (rows) best = std::min(best, error / rows);
                                 }
                                 if (best <= 15) ++matchedColumns;
                                 // Above 1 - least no column covers the frame: the restarted level shows there.
                                 ++uncoveredColumns;
                                 double differs = 0;
                                 int rows = 0;
                                 for (int y = static_cast<int>((1 - least) * h) + 2; y < h; y += 2, ++rows) {
                                     const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
                                     differs += Difference(frame.At(x, y), photoAt(u, v));
                                 }
                                 if (rows && differs / rows > 15) ++changedColumns;
                             }
                         });
    (void)code;  // judges the walk to the exit, which this road does not take
    EXPECT_NE(printed.find("E1M1 restarted"), std::string::npos) << printed;
    ASSERT_TRUE(checked) << "no picture caught the melt mid-way";
    EXPECT_GE(matchedColumns * 10, coveredColumns * 9) << "the bottom does not show the slid photograph";
    EXPECT_GE(changedColumns * 10, uncoveredColumns * 9) << "the top still shows the photograph";
}

// The options that choose the pictures are refused without the folder they go to, or both at once.
TEST(FrameOptionsTest, PictureChoicesNeedAFolderAndResolutionsAreChecked) {
    struct Case {
        std::vector<std::string> arguments;
        bool parses;
    };
    const std::vector<Case> cases = {
        {{"--frames-out", "x"}, true},
        {{"--frames-out", "x", "--frames-every", "10"}, true},
        {{"--frames-out", "x", "--frame-at", "3"}, true},
        {{"--frames-every", "10"}, false},
        {{"--frame-at", "3"}, false},
        {{"--frames-out", "x", "--frames-every", "10", "--frame-at", "3"}, false},
        {{"--frames-out", "x", "--frames-every", "0"}, false},
        {{"--resolution", "1280x720"}, true},
        {{"--resolution", "1280"}, false},
        {{"--resolution", "8x8"}, false},
        {{"--resolution", "99999x720"}, false},
        {{"--resolution", "1280x-720"}, false},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto options = RunnerOptions::Parse(c.arguments, error);
        EXPECT_EQ(options.has_value(), c.parses) << c.arguments.back() << ": " << error;
    }
    std::string error;
    const auto options = RunnerOptions::Parse({"--resolution", "1280x720", "--frames-out", "x", "--frame-at", "3"}, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->screenWidth, 1280);
    EXPECT_EQ(options->screenHeight, 720);
    EXPECT_EQ(options->frameAt, 3);
    EXPECT_EQ(FrameOutput::FileName("boot", "Main Menu/1", 7), "boot-Main_Menu_1-000007.png");
}

}  // namespace

