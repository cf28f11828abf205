// MenuElement: one item of a menu: a plain button, an on/off value, a ranged integer, a link to another menu, a
// delegate that forwards to another item, an inert label, or a back link. It takes the pointer events of its main
// control, cycle and press messages from its menu, and presses of pad buttons bound to it; it keeps its value,
// tells listeners through onValueChanged, and writes the value into its label or hands it to a value display.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/gui/GuiButton.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"
#include "engine/gui/GuiTextField.h"
#include "engine/gui/PointerEvent.h"
#include "input/Gamepad.h"
#include "menus/MenuElementBase.h"

class MenuElementValueDisplay;

// The item's kind (MenuElement::Type in the data; C++ keeps that name for the type table).
enum class MenuElementType : std::int32_t {
    Button = 0,    // its GUI button invokes the method named in the scene
    Boolean = 1,   // an on/off value
    Ranged = 2,    // an integer between minValue and maxValue
    Link = 3,      // opens another menu
    Delegate = 4,  // forwards presses and cycling to delegateToMenuElement
    None = 5,      // does nothing when pressed
    LinkBack = 6,  // performs its menu's back action
};

class MenuElement : public MenuElementBase {
public:

    // When the item is shown; only showOnAndroid, showInSplitScreen and debugOnly are consulted.
    struct Filters {
        bool showOniOS = true;
        bool showOnAndroid = true;
        bool showOnStandalone = true;
        bool showOnOUYA = true;
        bool showInSingleplayer = true;
        bool showInMultiplayer = true;
        bool showInSplitScreen = true;  // clear: left out while more than one local player plays
        bool showInWebPlayer = true;
        bool debugOnly = false;         // only in development builds
        static const Engine::TypeInfo& Type();
    };
    struct RangedOptions {
        int minValue = 0;  // outside units
        int maxValue = 0;
        bool canWrap = false;
        bool wrapOnMainControl = true;
        int valueMultiplier = 1;  // outside units per stored step; below 1 reads as 1
        int scrollStep = 1;       // outside units per discrete cycle
        float scrollSpeed = 0;    // outside units per second held; 0: every cycle is a discrete step
        static const Engine::TypeInfo& Type();
    };
    struct LinkOptions {
        Engine::Ref<Menu> linkedMenu;
        bool useLinkedMenuNameForText = false;
        bool actLikeBackButton = false;
        static const Engine::TypeInfo& Type();
    };
    struct DelegateOptions {
        Engine::Ref<MenuElement> delegateToMenuElement;
        Engine::Ref<Engine::GuiControl> cycleNextControl;
        Engine::Ref<Engine::GuiControl> cyclePreviousControl;
        bool useSelfForMainControl = true;
        bool ignoreMainControl = false;
        Engine::Ref<Engine::GuiButton> mainControl;
        static const Engine::TypeInfo& Type();
    };

    Engine::Ref<Engine::GuiText> _text;
    Engine::Ref<MenuElementValueDisplay> _valueDisplay;
    bool _selectable = true;
    Filters filters;
    MenuElementType _type = MenuElementType::Button;
    RangedOptions rangedOptions;
    LinkOptions linkOptions;
    DelegateOptions delegateOptions;
    bool _useDefaultHighlight = false;
    std::function<Menu*()> linkToMenuDelegate;  // set by code: the menu a Link item opens
    Engine::Ref<Engine::GuiTextField> _textField;
    Engine::Ref<Engine::GuiSprite> _spriteRoot;
    float _scrollAccumulator = 0;  // value units
    std::vector<Gamepad::Button> boundButtons;
    bool _booleanValue = false;
    int _intValue = 0;  // in steps of valueMultiplier
    Engine::Event<MenuElement*> onValueChanged;
    float _previousTime = -1;  // real seconds of the last continuous step; -1 since a discrete one

    MenuElementType type() const { return _type; }
    bool IsSelectable() const { return _selectable; }
    Engine::GuiText* text() const { return _text.get(); }
    Engine::GuiButton* control() const { return delegateOptions.mainControl.get(); }
    Engine::GuiControl* cycleNextControl() const { return delegateOptions.cycleNextControl.get(); }
    Engine::GuiControl* cyclePreviousControl() const { return delegateOptions.cyclePreviousControl.get(); }
    MenuElement* delegateMenuElement() const { return delegateOptions.delegateToMenuElement.get(); }
    Menu* linkedMenu() const;
    bool useLinkedMenuNameForText() const { return linkOptions.useLinkedMenuNameForText; }
    Engine::GuiTextField* textField() const { return _textField.get(); }
    void textField(Engine::GuiTextField* value) { _textField = value; }
    Engine::GuiSprite* spriteRoot() const { return _spriteRoot.get(); }
    void spriteRoot(Engine::GuiSprite* value) { _spriteRoot = value; }

    int intValue() const { return _intValue * Multiplier(); }
    void intValue(int value);
    int minValue() const { return rangedOptions.minValue; }
    void minValue(int value);
    int maxValue() const { return rangedOptions.maxValue; }
    void maxValue(int value);
    bool booleanValue() const { return _booleanValue; }
    void booleanValue(bool value);
    // 0 for an empty range.
    float percentageValue() const;
    void SetIntValueFromPrecentage(float p);
    MenuElement* ValueHolder();

    void Notify();
    void UpdateText();
    void RefreshValueDisplay() { UpdateText(); }
    bool CheckFilters() const;

    MenuElement* GetElementInDirection(MenuDirection direction) const;
    MenuElement* GetSelectableElementInDirection(MenuDirection direction) const;
    MenuElement* NextElement() const { return GetPrimaryMenuElement(NextElementBase()); }
    MenuElement* PreviousElement() const { return GetPrimaryMenuElement(PreviousElementBase()); }

    void OnInput(const Engine::PointerEvent& event);
    void OnCycleNextInput(const Engine::PointerEvent& event);
    void OnCyclePreviousInput(const Engine::PointerEvent& event);
    void OnCycleNext(bool isDiscreteInput);
    void OnCyclePrevious(bool isDiscreteInput);
    void OnCycleNext() { OnCycleNext(false); }
    void OnCyclePrevious() { OnCyclePrevious(false); }
    void OnCycleContinuous(float amount);
    void ScrollIntValueByAccumulator(float amount);
    void OnPressed();
    void OnPressedDirectly() { OnPressed(); }
    void OnPressedIndirectly();
    void OnButtonDown();
    void OnButtonUp();
    void RenderButtonDown();
    void RenderButtonUp();
    void OnMenuShow();
    void OnSelected() {}
    void OnDeselected() {}

    void RegisterWithContainer(MenuListLayout* container) override;
    void BringIn(Action onFinish) override;
    void Dismiss(Action onFinish) override;
    void BringInImmediate() override;
    void DismissImmediate() override;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    int Multiplier() const { return rangedOptions.valueMultiplier < 1 ? 1 : rangedOptions.valueMultiplier; }
    void Cycle(bool isDiscreteInput, int sign, const char* logName);
    bool IsLocalized() const;
    Engine::Enumerator StartRoutine();
};
