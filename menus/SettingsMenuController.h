// SettingsMenuController: the settings and controls menus of one local player's menu manager: it shows the player's
// settings record in the menus' items and writes every change back; the volumes, quality and brightness are the
// first local player's alone.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class Menu;
class MenuElement;
class MenuElementBase;
class TwoDimentionalSlider;
struct GlobalSaveData;

namespace Engine {
class AudioClip;
class TypeInfo;
}  // namespace Engine

class SettingsMenuController : public Engine::Behaviour {
public:
    Engine::Ref<Menu> pauseMenu;  // of the same manager: its player's record is edited
    Engine::Ref<Menu> _settingsMenu;
    Engine::Ref<Menu> _controlsMenu;
    Engine::Ref<MenuElement> _invertAim;
    Engine::Ref<MenuElement> _lookSensitivity;
    Engine::Ref<MenuElement> _lookSpring;
    Engine::Ref<MenuElement> _autoAim;
    Engine::Ref<MenuElement> _musicVolume;  // read as a fraction of its range
    Engine::Ref<MenuElement> _soundVolume;
    Engine::Ref<MenuElement> _qualityValue;
    Engine::Ref<MenuElement> _brightness;  // hundredths
    Engine::Ref<MenuElement> _controllerConfig;
    Engine::Ref<MenuElementBase> _musicElement;
    Engine::Ref<MenuElementBase> _soundElement;
    Engine::Ref<MenuElementBase> _qualityElement;
    Engine::Ref<MenuElementBase> _brightnessElement;
    Engine::Ref<MenuElementBase> _controllerConfigElement;
    Engine::Ref<MenuElementBase> _layoutMenuElementBase;
    Engine::Ref<Engine::AudioClip> onSoundVolumeChangeAudioClip;
    Engine::Ref<TwoDimentionalSlider> _fireButtonSlider;
    Engine::Ref<TwoDimentionalSlider> _moveButtonSlider;
    Engine::Ref<MenuElement> _useStaticMoveControlToggle;
    float _lastSoundVolumeChangePlayed = 0;  // real seconds

    static constexpr float SoundSampleInterval = 0.2f;  // real seconds between two plays of the volume sample

    int playerIndex() const;
    std::vector<MenuElement*> MenuElements() const;
    void OnValueChanged(MenuElement* element);
    void SliderMoved(TwoDimentionalSlider* slider);
    void RestoreDefaultSliderPositions();
    void EnableAndDismiss(MenuElementBase* element, bool enabled);
    void OnProxyMenuShown(Menu* menu);
    void OnProxyMenuHidden(Menu* menu);

    static const Engine::TypeInfo& Type();

private:
    std::shared_ptr<GlobalSaveData> Record() const;
    void Attach();
    void Detach();
};
