// The settings and controls menus: the record shown in the items when a menu comes in, each change written back, and
// the quality applied when the settings menu goes.
#include "menus/SettingsMenuController.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Camera.h"
#include "framework/GlobalSaveData.h"
#include "framework/SaveGameManager.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "audio/TovikSoundManager.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/TwoDimentionalSlider.h"
#include "rendering/QualityController.h"
#include "services/Orvane.h"

// Moves settings between one player's record and the menu items, in both directions. Showing the
// settings menu fills the items from the record and then attaches the listeners; from then on a
// changed item comes to OnValueChanged and a moved slider to SliderMoved, until hiding the menu
// detaches them. The player index from the pause menu selects the record, and index 0 alone may
// change the shared settings. Item changes are saved at once, while slider moves wait in the
// record for the next save, at the latest when the menu is hidden.
const Engine::TypeInfo& SettingsMenuController::Type() {
    using S = SettingsMenuController;
    static const auto info = Engine::TypeInfo::Define<S, Engine::Behaviour>("SettingsMenuController")
                                 .Field("pauseMenu", &S::pauseMenu)
                                 .Field("_settingsMenu", &S::_settingsMenu)
                                 .Field("_controlsMenu", &S::_controlsMenu)
                                 .Field("_invertAim", &S::_invertAim)
                                 .Field("_lookSensitivity", &S::_lookSensitivity)
                                 .Field("_lookSpring", &S::_lookSpring)
                                 .Field("_autoAim", &S::_autoAim)
                                 .Field("_musicVolume", &S::_musicVolume)
                                 .Field("_soundVolume", &S::_soundVolume)
                                 .Field("_qualityValue", &S::_qualityValue)
                                 .Field("_brightness", &S::_brightness)
                                 .Field("_controllerConfig", &S::_controllerConfig)
                                 .Field("_musicElement", &S::_musicElement)
                                 .Field("_soundElement", &S::_soundElement)
                                 .Field("_qualityElement", &S::_qualityElement)
                                 .Field("_brightnessElement", &S::_brightnessElement)
                                 .Field("_controllerConfigElement", &S::_controllerConfigElement)
                                 .Field("_layoutMenuElementBase", &S::_layoutMenuElementBase)
                                 .Field("onSoundVolumeChangeAudioClip", &S::onSoundVolumeChangeAudioClip)
                                 .Field("_fireButtonSlider", &S::_fireButtonSlider)
                                 .Field("_moveButtonSlider", &S::_moveButtonSlider)
                                 .Field("_useStaticMoveControlToggle", &S::_useStaticMoveControlToggle)
                                 .Field("_lastSoundVolumeChangePlayed", &S::_lastSoundVolumeChangePlayed)
                                 .Message("RestoreDefaultSliderPositions", &S::RestoreDefaultSliderPositions)
                                 .Message("OnProxyMenuShown", &S::OnProxyMenuShown)
                                 .Message("OnProxyMenuHidden", &S::OnProxyMenuHidden);
    return info;
}

// Without a pause menu this answers 0, which also grants the first player's rights over volume,
// brightness and quality.
int SettingsMenuController::playerIndex() const {
    const Menu* menu = pauseMenu.get();
    return menu ? menu->playerIndex() : 0;
}

// Null when there is no save manager or the index lies outside the list: with two records, indexes
// 0 and 1 pass and 2 does not. Callers test for null before they read or write.
std::shared_ptr<GlobalSaveData> SettingsMenuController::Record() const {
    const SaveGameManager* saves = SaveGameManager::instance();
    const int index = playerIndex();
    if (!saves || index < 0 || index >= static_cast<int>(saves->globalSaveData.size())) return nullptr;
    return saves->globalSaveData[static_cast<std::size_t>(index)];
}

// The one list that both Attach and Detach walk, so an item added here is listened to and released
// alike. Entries may be null where the scene leaves an item out.
std::vector<MenuElement*> SettingsMenuController::MenuElements() const {
    return {_invertAim.get(),    _lookSensitivity.get(), _lookSpring.get(), _autoAim.get(),
            _musicVolume.get(),  _soundVolume.get(),     _qualityValue.get(), _brightness.get(),
            _useStaticMoveControlToggle.get(), _controllerConfig.get()};
}

// Dismissal happens only on the way to disabled, and before the flag changes; enabling sets the
// flag alone.
void SettingsMenuController::EnableAndDismiss(MenuElementBase* element, bool enabled) {
    if (!element) return;
    if (!enabled) element->DismissImmediate();
    element->elementEnabled(enabled);
}

// Does not check whether the listeners are already there, so showings and hidings have to
// alternate.
void SettingsMenuController::Attach() {
    for (MenuElement* element : MenuElements())
        if (element) element->onValueChanged.AddListener({this, &SettingsMenuController::OnValueChanged});
    for (TwoDimentionalSlider* slider : {_fireButtonSlider.get(), _moveButtonSlider.get()})
        if (slider) slider->OnValueChanged.AddListener({this, &SettingsMenuController::SliderMoved});
}

// Has to name the same object and methods as Attach, since that pair is what identifies a
// listener.
void SettingsMenuController::Detach() {
    for (MenuElement* element : MenuElements())
        if (element) element->onValueChanged.RemoveListener({this, &SettingsMenuController::OnValueChanged});
    for (TwoDimentionalSlider* slider : {_fireButtonSlider.get(), _moveButtonSlider.get()})
        if (slider) slider->OnValueChanged.RemoveListener({this, &SettingsMenuController::SliderMoved});
}

// Only the settings menu fills the items; for another menu the call just attaches the listeners.
// It also attaches them when there is no record, and the handlers then return without doing
// anything.
void SettingsMenuController::OnProxyMenuShown(Menu* menu) {
    const std::shared_ptr<GlobalSaveData> record = Record();
    if (menu && menu == _settingsMenu.get() && record) {
        // The rows for music, sound, quality and brightness are switched on for player 0 and
        // dismissed for the others, matching the check in OnValueChanged.
        const bool first = playerIndex() == 0;
        for (MenuElementBase* row : {_musicElement.get(), _soundElement.get(), _qualityElement.get(),
                                     _brightnessElement.get()})
            EnableAndDismiss(row, first);
        EnableAndDismiss(_controllerConfigElement.get(), false);
        if (MenuElementBase* layout = _layoutMenuElementBase.get()) layout->elementEnabled(true);
        if (MenuElement* e = _lookSensitivity.get()) e->intValue(record->lookSensitivity);
        if (MenuElement* e = _invertAim.get()) e->booleanValue(record->invertAim);
        if (MenuElement* e = _lookSpring.get()) e->booleanValue(record->lookSpring);
        if (MenuElement* e = _autoAim.get()) e->booleanValue(record->autoAim);
        if (first) {
            // The two volumes come from Orvane and not from the record, as a fraction that the
            // item converts to its own range.
            if (MenuElement* e = _musicVolume.get()) e->SetIntValueFromPrecentage(Orvane::GameMusicVolume());
            if (MenuElement* e = _soundVolume.get()) e->SetIntValueFromPrecentage(Orvane::GameSoundFxVolume());
            if (MenuElement* e = _qualityValue.get()) e->intValue(record->quality);
            // The record holds a fraction and the item hundredths: 0.85 shows as 85. Rounding
            // keeps a value stored as slightly less than 0.85 from showing as 84.
            if (MenuElement* e = _brightness.get()) e->intValue(static_cast<int>(std::lround(record->brightness * 100)));
        }
        if (TwoDimentionalSlider* s = _fireButtonSlider.get()) s->SliderPosition(record->fireButtonOffset);
        if (TwoDimentionalSlider* s = _moveButtonSlider.get()) {
            s->SliderPosition(record->moveStickOffset);
            // The move slider sets the place of a static stick, so it is visible only while that
            // option is on; OnValueChanged keeps the two in step afterwards.
            s->sceneObject()->SetActive(record->useStaticMoveStick);
        }
        if (MenuElement* e = _useStaticMoveControlToggle.get()) e->booleanValue(record->useStaticMoveStick);
        if (MenuElement* e = _controllerConfig.get()) e->intValue(static_cast<int>(record->gamepadConfiguration));
    }
    // The values above go in before the listeners, so showing the menu writes nothing back.
    Attach();
}

void SettingsMenuController::OnValueChanged(MenuElement* element) {
    const std::shared_ptr<GlobalSaveData> record = Record();
    SaveGameManager* saves = SaveGameManager::instance();
    // With element known to be non-null, an item the scene leaves out can never match in the
    // comparisons below.
    if (!element || !record || !saves) return;
    if (element == _lookSensitivity.get()) {
        record->lookSensitivity = element->intValue();
    } else if (element == _invertAim.get()) {
        record->invertAim = element->booleanValue();
    } else if (element == _lookSpring.get()) {
        record->lookSpring = element->booleanValue();
    } else if (element == _autoAim.get()) {
        record->autoAim = element->booleanValue();
    } else if (element == _useStaticMoveControlToggle.get()) {
        record->useStaticMoveStick = element->booleanValue();
        if (TwoDimentionalSlider* s = _moveButtonSlider.get()) s->sceneObject()->SetActive(record->useStaticMoveStick);
    } else if (element == _controllerConfig.get()) {
        // The item's range is scene data: a value that names no stick layout is not stored.
        const int value = element->intValue();
        // Checked before the cast, so the record never holds a configuration outside the enum's
        // first and last names. The return also skips the save, as nothing has changed.
        if (value < static_cast<int>(GamepadConfiguration::Default) ||
            value > static_cast<int>(GamepadConfiguration::LegacySouthPaw))
            return;
        record->gamepadConfiguration = static_cast<GamepadConfiguration>(value);
    } else if (playerIndex() == 0) {
        // Volume changes go to the sound manager and leave the record untouched; without a manager
        // they have no effect.
        TovikSoundManager* sound = TovikSoundManager::instance();
        if (element == _musicVolume.get()) {
            if (sound) sound->MusicLevel(element->percentageValue());
        } else if (element == _soundVolume.get()) {
            if (sound) sound->SoundLevel(element->percentageValue());
            const float now = Engine::Time::realtimeSinceStartup();
            // Dragging the volume can raise many changes in a row, so the sample is held to one
            // play per interval. With a play at 10.0 seconds, a change at 10.1 is silent and one
            // at 10.25 plays again. The time is noted even if there was no clip or manager to play
            // it.
            if (now - _lastSoundVolumeChangePlayed > SoundSampleInterval) {
                if (sound && onSoundVolumeChangeAudioClip) sound->PlaySound(onSoundVolumeChangeAudioClip.get());
                _lastSoundVolumeChangePlayed = now;
            }
        } else if (element == _brightness.get()) {
            record->brightness = static_cast<float>(element->intValue()) / 100.0f;
            // Sent after the record has the new brightness, so a receiver that reads the record
            // finds the current value. Cameras without a handler are passed over.
            for (Engine::Camera* camera : Engine::FindObjectsOfType<Engine::Camera>())
                camera->sceneObject()->SendMessage(Engine::Msg<"OnBrightnessChanged">, {},
                                                   Engine::SendMessageOptions::DontRequireReceiver);
        } else if (element == _qualityValue.get()) {
            // Only stored here; moving through the values does not switch the quality until
            // OnProxyMenuHidden.
            record->quality = element->intValue();
        }
    }
    // Reached by every item except a refused configuration, including a volume change, which
    // alters nothing in the record.
    saves->SaveGlobalData();
}

// Changes the record in memory without saving, so a drag does not cause a save for each step.
// OnProxyMenuHidden saves the final position.
void SettingsMenuController::SliderMoved(TwoDimentionalSlider* slider) {
    const std::shared_ptr<GlobalSaveData> record = Record();
    if (!record || !slider) return;
    if (slider == _fireButtonSlider.get()) record->fireButtonOffset = slider->SliderPosition();
    else if (slider == _moveButtonSlider.get()) record->moveStickOffset = slider->SliderPosition();
}

// Moves the sliders only and leaves the record to SliderMoved, which gets the new offsets if the
// slider reports the change to its listeners.
void SettingsMenuController::RestoreDefaultSliderPositions() {
    for (TwoDimentionalSlider* slider : {_fireButtonSlider.get(), _moveButtonSlider.get()})
        if (slider) slider->SliderPosition({0, 0});
}

void SettingsMenuController::OnProxyMenuHidden(Menu* menu) {
    // Runs for whichever menu is hidden, as this is the save that slider moves rely on.
    if (SaveGameManager* saves = SaveGameManager::instance()) saves->SaveGlobalData();
    Detach();
    if (menu && menu == _settingsMenu.get()) {
        const GameSession* session = GameSession::instance();
        // Quality drops one step from the default when a running game has more than one local
        // player: two players give -1, one gives 0. Without a game controller the offset is 0 even
        // if the session still counts two.
        const int offset = GameController::hasInstance() && session && session->numLocalPlayers > 1 ? -1 : 0;
        if (QualityController* quality = QualityController::instance()) quality->SetToDefaultQuality(offset);
    }
}
