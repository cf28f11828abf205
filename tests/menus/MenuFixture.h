// MenuFixture: a fresh engine with the service kit's pads, and a small builder of menus made the way a scene makes
// them (each piece woken under its container at its place), shown on a real menu manager.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiButton.h"
#include "engine/gui/GuiPanel.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"
#include "engine/input/GamepadDevices.h"
#include "engine/input/Input.h"
#include "engine/testing/EngineTest.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuListLayout.h"
#include "menus/MenuManager.h"
#include "services/Orvane.h"

namespace Testing {

// Records the messages a menu's object and its items receive, in order.
class MessageRecorder : public Engine::Behaviour {
public:
    static inline std::vector<std::string>* log = nullptr;
    void Add(const std::string& what) {
        if (log) log->push_back(sceneObject()->name() + ":" + what);
    }
    void OnMenuShown() { Add("OnMenuShown"); }
    void OnMenuHidden() { Add("OnMenuHidden"); }
    void OnCycleNext() { Add("OnCycleNext"); }
    void OnCyclePrevious() { Add("OnCyclePrevious"); }
    void OnCycleContinuous(float amount) { Add("OnCycleContinuous " + std::to_string(static_cast<int>(amount))); }
    void OnPressedIndirectly() { Add("OnPressedIndirectly"); }
    void OnProxyMenuShown(Menu* menu) { Add(std::string("OnProxyMenuShown ") + (menu ? menu->sceneObject()->name() : "none")); }
    void OnProxyMenuHidden(Menu* menu) { Add(std::string("OnProxyMenuHidden ") + (menu ? menu->sceneObject()->name() : "none")); }
    static const Engine::TypeInfo& Type() {
        using R = MessageRecorder;
        static const auto info = Engine::TypeInfo::Define<R, Engine::Behaviour>("TestMessageRecorder")
                                     .Message("OnMenuShown", &R::OnMenuShown)
                                     .Message("OnMenuHidden", &R::OnMenuHidden)
                                     .Message("OnCycleNext", &R::OnCycleNext)
                                     .Message("OnCyclePrevious", &R::OnCyclePrevious)
                                     .Message("OnCycleContinuous", &R::OnCycleContinuous)
                                     .Message("OnPressedIndirectly", &R::OnPressedIndirectly)
                                     .Message("OnProxyMenuShown", &R::OnProxyMenuShown)
                                     .Message("OnProxyMenuHidden", &R::OnProxyMenuHidden);
        return info;
    }
};

class MenuFixture : public Engine::Testing::EngineTest {
protected:
    using Button = Engine::GamepadDeviceButton;
    using Axis = Engine::GamepadDeviceAxis;

    void SetUp() override {
        EngineTest::SetUp();
        Orvane::instance();
        Engine::RegisterType<MessageRecorder>();
        MessageRecorder::log = &messages;
    }
    void TearDown() override {
        MessageRecorder::log = nullptr;
        EngineTest::TearDown();
    }

    // A piece's object at a world position, under a parent, woken there.
    static Engine::SceneObject* Place(const std::string& name, Engine::Transform* parent, Engine::Vector3 position) {
        Engine::SceneObject* object = Engine::SceneObject::Create(name);
        if (parent) object->transform()->SetParent(parent, false);
        object->transform()->position(position);
        return object;
    }

    // An item with a sprite and a button of its own, as the title's items are.
    static MenuElement* Item(const std::string& name, Engine::Transform* parent, Engine::Vector3 position,
                             const std::function<void(MenuElement&)>& setUp = nullptr, bool withPanel = false) {
        Engine::SceneObject* object = Place(name, parent, position);
        object->AddComponent<Engine::GuiSprite>()->SetSize(100, 20);
        object->AddComponent<Engine::GuiButton>();
        if (withPanel) AddPanel(*object, 0.2f);
        // The item's fields are the scene's: set them before it wakes, as a scene file does.
        object->SetActive(false);
        MenuElement* item = object->AddComponent<MenuElement>();
        if (setUp) setUp(*item);
        object->SetActive(true);
        return item;
    }

    static Engine::GuiPanel* AddPanel(Engine::SceneObject& object, float seconds) {
        auto* panel = object.AddComponent<Engine::GuiPanel>();
        Engine::GuiTransitionAnimation fade;
        fade.duration = seconds;
        panel->bringInForward.animations = {fade};
        panel->dismissForward.animations = {fade};
        return panel;
    }

    template <class Layout>
    static Layout* AddLayout(const std::string& name, Engine::Transform* parent, Engine::Vector3 position,
                             MenuListLayout::Orientation orientation = MenuListLayout::Orientation::Y) {
        Engine::SceneObject* object = Place(name, parent, position);
        object->SetActive(false);
        Layout* layout = object->AddComponent<Layout>();
        layout->_orientaiton = orientation;
        object->SetActive(true);
        return layout;
    }

    // A manager for player 0 with the menu as its current one, brought in by the manager.
    MenuManager* ShowOnManager(Menu* menu) {
        if (!manager) manager = Engine::SceneObject::Create("Manager")->AddComponent<MenuManager>();
        menu->Init(manager);
        if (!menu->sceneObject()->GetComponent<MessageRecorder>())
            menu->sceneObject()->AddComponent<MessageRecorder>();
        Step();  // the menu starts hidden
        manager->Show(menu);
        Settle();
        return manager;
    }

    // Frames until the manager's running change has finished (at least one), failing after ten seconds of them.
    void Settle() {
        int frames = 0;
        do {
            Step();
        } while (manager && manager->isChanging() && ++frames < 600);
        EXPECT_FALSE(manager && manager->isChanging()) << "the menu change never finished";
    }

    static Engine::GamepadDeviceId Pad() { return Engine::GamepadDevices::QueueAttach("Wireless Controller"); }
    static void Hold(Engine::GamepadDeviceId pad, Button button, bool down) {
        Engine::GamepadDevices::QueueButton(pad, button, down);
    }
    static void Stick(Engine::GamepadDeviceId pad, float x, float y) {
        Engine::GamepadDevices::QueueAxis(pad, Axis::LeftStickX, x);
        Engine::GamepadDevices::QueueAxis(pad, Axis::LeftStickY, y);
    }
    static void Key(Engine::KeyCode key, bool down) { Engine::Input::QueueKey(key, down); }

    static std::string NameOf(const Engine::Component* component) {
        return component ? component->sceneObject()->name() : "none";
    }

    MenuManager* manager = nullptr;
    std::vector<std::string> messages;
};

}  // namespace Testing
