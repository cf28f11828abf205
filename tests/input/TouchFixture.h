// TouchFixture: a 1024 x 768 screen at 132 dpi, an orthographic HUD camera that maps one pixel to one world unit,
// the touch controls' elements as boxes, a local player, and a link whose menus and revive test the test sets.
#pragma once

#include <memory>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiButton.h"
#include "engine/gui/PackedSprite.h"
#include "engine/gui/PointerEvent.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Renderer.h"
#include "engine/testing/EngineTest.h"
#include "framework/SaveGameManager.h"
#include "game/GameSession.h"
#include "input/TouchControlsLink.h"
#include "input/TouchScreenInput.h"
#include "menus/MenuManager.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"

namespace Testing {

// What the player and its menus answer the touch controls, set by the test.
struct TouchWorld {
    MenuManager* menu = nullptr;
    bool menuOpen = false;
    bool scoreMenuShown = false;
    bool canRevive = false;
    int pauseMenusShown = 0;
};

class FakeTouchLink : public TouchControlsLink {
public:
    explicit FakeTouchLink(TouchWorld& world) : _world(world) {}
    MenuManager* playerMenu(const Player&, int) const override { return _world.menu; }
    bool CanPerformRevive(const Player&) const override { return _world.canRevive; }
    bool isOpen(const MenuManager&) const override { return _world.menuOpen; }
    bool isShowingScoreMenu(const MenuManager&) const override { return _world.menuOpen && _world.scoreMenuShown; }
    void ShowPauseMenu(MenuManager&) const override {
        ++_world.pauseMenusShown;
        _world.menuOpen = true;
    }

private:
    TouchWorld& _world;
};

class TouchFixture : public Engine::Testing::EngineTest {
public:  // the cases of table-driven tests reach the elements too
    using Vector2 = Engine::Vector2;
    using Vector3 = Engine::Vector3;

    // Where the elements sit, in screen pixels (and world units).
    static constexpr Vector2 FireAt{900, 100};
    static constexpr Vector2 ScoreTabAt{512, 740};
    static constexpr Vector2 PauseAt{40, 740};
    static constexpr Vector2 SwitcherAt{800, 500};  // a strip 200 wide and 40 high
    static constexpr Vector2 StaticStickAt{150, 150};

    TouchWorld world;
    TouchScreenInput* touch = nullptr;
    GameSession* session = nullptr;
    Engine::SceneObject* fireObject = nullptr;
    Engine::SceneObject* reviveObject = nullptr;
    Engine::SceneObject* scoreTab = nullptr;
    Engine::SceneObject* pause = nullptr;
    Engine::SceneObject* switcher = nullptr;
    Engine::SceneObject* moveBase = nullptr;
    Engine::SceneObject* knob = nullptr;
    Engine::SceneObject* hiddenElement = nullptr;
    Engine::PackedSprite* baseGraphic = nullptr;
    Engine::PackedSprite* knobGraphic = nullptr;
    SaveGameManager* saves = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        Engine::Screen::SetResolution(1024, 768);
        Engine::Screen::dpi(132);
        session = Engine::SceneObject::Create("GameSession")->AddComponent<GameSession>();
        world.menu = Engine::SceneObject::Create("MenuManager")->AddComponent<MenuManager>();
        TouchControlsLink::Install(std::make_unique<FakeTouchLink>(world));
        AddLocalPlayers();
    }

    // The registry, which makes this device's records as the session says when it starts, and a player for each.
    void AddLocalPlayers() {
        auto* players = Engine::SceneObject::Create("PlayerManager")->AddComponent<PlayerManager>();
        Step();
        for (const auto& info : players->localParticipants()) {
            const int number = info->localPlayerIndex + 1;
            const std::string name = number == 1 ? "Player" : "Player " + std::to_string(number);
            info->player = Engine::SceneObject::Create(name)->AddComponent<Player>();
        }
    }

    static Engine::SceneObject* Box(const std::string& name, Vector2 at, Vector2 size, bool withRenderer = true) {
        Engine::SceneObject* object = Engine::SceneObject::Create(name);
        object->transform()->position(Vector3(at.x, at.y, 0));
        object->AddComponent<Engine::BoxCollider>()->size(Vector3(size.x, size.y, 1));
        if (withRenderer) object->AddComponent<Engine::MeshRenderer>();
        return object;
    }

    // Builds the controls and runs their first frame; `configure` runs before they wake.
    void MakeControls(int playerIndex = 0) {
        Engine::SceneObject* hud = Engine::SceneObject::Create("HUD");
        hud->SetActive(false);
        auto* camera = Engine::SceneObject::Create("HUDCamera")->AddComponent<Engine::Camera>();
        camera->transform()->position(Vector3(512, 384, -10));
        camera->orthographic = true;
        camera->orthographicSize = 384;

        fireObject = Box("Fire", FireAt, {100, 100});
        reviveObject = Box("Revive", FireAt, {100, 100});
        scoreTab = Box("ScoreTab", ScoreTabAt, {100, 40});
        pause = Box("Pause", PauseAt, {60, 40});
        switcher = Box("Switcher", SwitcherAt, {200, 40});
        moveBase = Box("MoveBase", StaticStickAt, {100, 100}, false);
        knob = Engine::SceneObject::Create("Knob");
        knob->transform()->SetParent(moveBase->transform(), false);
        baseGraphic = moveBase->AddComponent<Engine::PackedSprite>();
        knobGraphic = knob->AddComponent<Engine::PackedSprite>();
        Engine::SceneObject* staticStick = Engine::SceneObject::Create("StaticStick");
        staticStick->transform()->position(Vector3(StaticStickAt.x, StaticStickAt.y, 0));
        hiddenElement = Engine::SceneObject::Create("HiddenWhenOff");

        touch = hud->AddComponent<TouchScreenInput>();
        touch->playerIndex = playerIndex;
        touch->_hudCamera = camera;
        touch->_shootButton = fireObject->AddComponent<Engine::GuiButton>();
        touch->_reviveButton = reviveObject->AddComponent<Engine::GuiButton>();
        touch->_scoreTabButton = scoreTab;
        touch->_pauseButton = pause;
        touch->_weaponSwitcherButton = switcher;
        touch->_virtualMoveBase = moveBase;
        touch->_virtualMoveStick = knob;
        touch->_virtualMoveBaseGraphic = baseGraphic;
        touch->_virtualMoveStickGraphic = knobGraphic;
        touch->_moveButton = staticStick->transform();
        touch->_fireButton = fireObject->transform();
        touch->_elementsToDisable.emplace_back(hiddenElement);
        hud->SetActive(true);
        Step();
    }

    // The settings record of local player 0, of a save manager that has started (and so read its records).
    GlobalSaveData& Settings() {
        if (!saves) {
            saves = Engine::SceneObject::Create("SaveGameManager")->AddComponent<SaveGameManager>();
            Step();
        }
        return *saves->globalSaveData[0];
    }

    // One touch event, then the frame that reads it.
    void Touch(int finger, Vector2 at, Engine::TouchPhase phase) {
        Engine::Input::QueueTouch(Engine::Touch{finger, at, phase});
        Step();
    }
    void Down(int finger, Vector2 at) { Touch(finger, at, Engine::TouchPhase::Began); }
    void Drag(int finger, Vector2 at) { Touch(finger, at, Engine::TouchPhase::Moved); }
    void Up(int finger, Vector2 at) { Touch(finger, at, Engine::TouchPhase::Ended); }
};

}  // namespace Testing
