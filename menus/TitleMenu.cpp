// The title: its set-up and main menu, the model's idle clips and colours, invitations, and the walk into the
// elevator that a game starts with.
#include "menus/TitleMenu.h"

#include <algorithm>

#include "audio/SoundController.h"
#include "audio/SoundLibrary.h"
#include "engine/animation/Animation.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "framework/DebugUtils.h"
#include "framework/GlobalSaveData.h"
#include "framework/RoutineUtils.h"
#include "framework/SaveGameManager.h"
#include "game/Door.h"
#include "game/GameSession.h"
#include "game/LevelMetadata.h"
#include "game/MusicManager.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/MultiplayMenuController.h"
#include "menus/PauseMenuController.h"
#include "menus/SelectSlotController.h"
#include "player/Player.h"

// Drives the title scene from coroutines and a per-frame Update. Start launches StartRoutine,
// which sets up the scene, then starts the music and adds the clips a frame later, and opens the
// main menu after one more frame. Update meanwhile runs the timer for the idle variations and acts
// on the session's invitation status. PlayEnterElevatorAnimation switches the variations off and
// starts ElevatorRoutine, whose _playing flag also keeps StartRoutine from opening the menu over
// the walk. The colour methods paint the two models' materials from defaults or a player's saved
// hues.
const Engine::TypeInfo& TitleMenu::Type() {
    using T = TitleMenu;
    static const auto info = Engine::TypeInfo::Define<T, Engine::Behaviour>("TitleMenu")
                                 .Field("_playerModelAnimation", &T::_playerModelAnimation)
                                 .Field("_player2ModelAnimation", &T::_player2ModelAnimation)
                                 .Field("_player2WalkInClip", &T::_player2WalkInClip)
                                 .Field("_menuClips", &T::_menuClips)
                                 .Field("_menuIdleClip", &T::_menuIdleClip)
                                 .Field("_menuStepBackClip", &T::_menuStepBackClip)
                                 .Field("_doorAnimation", &T::_doorAnimation)
                                 .Field("_elevatorDoor", &T::_elevatorDoor)
                                 .Field("_timeBetweenAnimationsMin", &T::_timeBetweenAnimationsMin)
                                 .Field("_timeBetweenAnimationsMax", &T::_timeBetweenAnimationsMax)
                                 .Field("_doorWaitTime", &T::_doorWaitTime)
                                 .Field("_shotgunPumpTime", &T::_shotgunPumpTime)
                                 .Field("player1MaterialHolder", &T::player1MaterialHolder)
                                 .Field("player2MaterialHolder", &T::player2MaterialHolder)
                                 .Field("_uiSoundLibrary", &T::_uiSoundLibrary)
                                 .Field("_doorCloseSoundEvent", &T::_doorCloseSoundEvent)
                                 .Field("_shotgunPumpSoundEvent", &T::_shotgunPumpSoundEvent)
                                 .Field("_selectSlotController", &T::_selectSlotController)
                                 .Field("_multiplayerMenu", &T::_multiplayerMenu)
                                 .Field("_playInbetweens", &T::_playInbetweens);
    return info;
}

namespace {

// Gives an empty string for a missing clip. The pointer is borrowed from the clip, so code that
// needs the name later copies it into a std::string, as Update and ElevatorRoutine do.
const char* ClipName(const Engine::AnimationClip* clip) { return clip ? clip->name().c_str() : ""; }

}  // namespace

Engine::Material* TitleMenu::MaterialOf(Engine::SceneObject* holder) {
    // A missing holder or renderer ends in a null material, which FadePlayerColour tests before it
    // starts a fade.
    Engine::Renderer* renderer = holder ? holder->GetComponent<Engine::Renderer>() : nullptr;
    return renderer ? renderer->material() : nullptr;
}

void TitleMenu::Start() { StartCoroutine(StartRoutine()); }

Engine::Enumerator TitleMenu::StartRoutine() {
    GameSession::EnableScreenRotation();
    if (GameSession* session = GameSession::instance()) session->votedMap({});
    if (SoundController* sounds = SoundController::instance(); sounds && _uiSoundLibrary)
        sounds->AddLibraries({_uiSoundLibrary});
    SetPlayerColour(-1);
    SetAltPlayerColour();
    if (Engine::Animation* model = _playerModelAnimation.get(); model && _menuIdleClip) {
        model->AddClip(_menuIdleClip.get());
        model->Play(ClipName(_menuIdleClip.get()));
    }
    if (Door* door = _elevatorDoor.get()) door->Open(true);
    _playInbetweens = true;
    // The first wait is exactly the minimum, 10 s by default; Update draws a new length between
    // minimum and maximum after each one. Until this line the optional is empty, which is why
    // Update and ForceAnimation test it.
    _animationTimer.emplace(_timeBetweenAnimationsMin);
    _animationTimer->Reset();
    co_yield nullptr;

    if (MusicManager* music = MusicManager::instance()) music->StartMenuMusic();
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    // Without a factory or a manager the music still starts and the clips are still added, but no
    // menu opens.
    MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
    if (Engine::Animation* model = _playerModelAnimation.get())
        for (const auto& clip : _menuClips)
            if (clip) model->AddClip(clip.get());
    co_yield nullptr;

    // A game started already (the runner's level select) leaves the menus alone: the walk into the elevator has
    // begun.
    if (!manager || _playing) co_return;
    // The screens are linked before the main menu is shown, so its items already lead to the
    // title's own screens when the player can press them.
    HandOverScreens(*manager);
    Menu* main = manager->pauseMenu.get();
    if (!main) {
        DebugUtils::LogError("TitleMenu: player 1's menu manager has no pause menu to show as the main menu");
        co_return;
    }
    manager->ClearHistory();
    manager->ClearHistory(main);
    using Option = MenuManager::MenuChangeOption;
    manager->Show(main, {Option::DoNotFadeInBlur, Option::FadeOutBlurOnChange, Option::BringInLogo,
                         Option::DoNotRecordHistory});
}

// The title's screens are player 1's, and the main menu's items that lead to them are pointed at them here.
void TitleMenu::HandOverScreens(MenuManager& manager) {
    // Only menus of this scene that have no manager yet are initialised, so menus of another scene
    // or manager are left alone.
    for (Menu* held : Engine::FindObjectsOfType<Menu>(true))
        if (held->sceneObject()->scene() == sceneObject()->scene() && !held->menuManager) held->Init(&manager);
    Menu* main = manager.pauseMenu.get();
    PauseMenuController* pause = main ? main->GetComponent<PauseMenuController>() : nullptr;
    if (!pause) return;
    const Engine::Ref<SelectSlotController> slots = _selectSlotController;
    pause->_selectSlotController = slots;
    // The slot screen tells a load from a new game by the main menu's load item in its history.
    if (SelectSlotController* screen = slots.get()) screen->_loadButton = pause->loadGameButton;
    // The delegate holds a Ref and looks the slot menu up when it is called, so a controller that
    // is missing by then gives null instead of a stale pointer.
    const auto toSlots = [slots]() -> Menu* { return slots ? slots->selectSlotMenu() : nullptr; };
    if (MenuElement* item = pause->newGameButton.get()) item->linkToMenuDelegate = toSlots;
    if (MenuElement* item = pause->loadGameButton.get()) item->linkToMenuDelegate = toSlots;
    if (MenuElement* item = pause->multiplayerButton.get()) {
        const Engine::Ref<Menu> multiplayer = _multiplayerMenu;
        item->linkToMenuDelegate = [multiplayer]() -> Menu* { return multiplayer.get(); };
    }
}

void TitleMenu::Update() {
    if (_animationTimer && _animationTimer->Update(Engine::Time::deltaTime())) {
        if (_playInbetweens && !_menuClips.empty()) {
            // The integer Range has to leave out its upper bound here: with three clips it may
            // give 0, 1 or 2, and a 3 would index past the end.
            const auto& clip = _menuClips[static_cast<std::size_t>(
                Engine::Random::Range(0, static_cast<int>(_menuClips.size())))];
            if (Engine::Animation* model = _playerModelAnimation.get(); model && clip) {
                DebugUtils::Log("Playing ", clip->name());
                model->CrossFade(clip->name(), 0.2f);
                // The idle loop follows once the variation has played.
                const Engine::Ref<Engine::Animation> held(model);
                // The names and the Ref are copied because the two callbacks run in later frames,
                // when clip, a reference into _menuClips, can no longer be relied on.
                const std::string variation = clip->name();
                const std::string idle = ClipName(_menuIdleClip.get());
                if (!idle.empty())
                    RoutineUtils::WhenTrueRoutine(
                        [held, variation] {
                            const Engine::Animation* a = held.get();
                            const Engine::AnimationState* s = a ? a->GetState(variation) : nullptr;
                            // A missing state, a disabled one and one at its end all count as
                            // played, so the wait also ends when the animation object is gone. A 4
                            // s variation passes once its time reaches 4.
                            return !s || !s->enabled || s->time >= s->length();
                        },
                        [held, idle] {
                            if (Engine::Animation* a = held.get()) a->CrossFade(idle, 0.2f);
                        });
            }
        }
        // Runs also when no variation was played, so the timer keeps cycling while _playInbetweens
        // is false and variations resume once it is set again.
        _animationTimer->SetTimerLength(Engine::Random::Range(_timeBetweenAnimationsMin, _timeBetweenAnimationsMax));
        _animationTimer->Reset();
    }
    if (Engine::Time::timeSinceLevelLoad() > InviteDelay) {
        GameSession* session = GameSession::instance();
        if (!session) return;
        if (session->inviteStatus() == GameSessionTypes::InviteStatus::InviteAccepted) {
            const MenuManagerFactory* factory = MenuManagerFactory::instance();
            MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
            MultiplayMenuController* controller = manager ? manager->multiplayerMenuController.get() : nullptr;
            // The multiplayer menu resets the status when it joins; without one the invitation is dropped.
            if (controller)
                controller->sceneObject()->SendMessage(Engine::Msg<"JoinInvitedGame">, {},
                                                       Engine::SendMessageOptions::DontRequireReceiver);
            else
                session->inviteStatus(GameSessionTypes::InviteStatus::None);
        } else if (session->inviteStatus() == GameSessionTypes::InviteStatus::Invited) {
            session->ShowInviteDialog();
        }
    }
}

// Takes back the library that StartRoutine added, before the singleton base does its own clean-up.
void TitleMenu::OnDestroy() {
    if (SoundController* sounds = SoundController::instance(); sounds && _uiSoundLibrary)
        sounds->RemoveLibrary(_uiSoundLibrary.get());
    SingletonBehaviour<TitleMenu>::OnDestroy();
}

// Clearing _playInbetweens stops new variations from cutting into the step back, while the timer
// itself runs on. _secondPlayer keeps this choice after the walk has ended, until the next call;
// isPlayingElevatorAnimation tells whether the walk is still running.
void TitleMenu::PlayEnterElevatorAnimation(Action onFinish, bool includeSecondPlayer) {
    _playInbetweens = false;
    _secondPlayer = includeSecondPlayer;
    StartCoroutine(ElevatorRoutine(std::move(onFinish), includeSecondPlayer));
}

// The sounds follow the game's scaled clock, the door and the end the real one, as the door's clip does: with the
// defaults the door sound fires at 1.8 s, the door closes at 2.3 s and the weapon sound fires at 3.2 s.
Engine::Enumerator TitleMenu::ElevatorRoutine(Action onFinish, bool includeSecondPlayer) {
    _playing = true;
    if (includeSecondPlayer)
        if (Engine::Animation* second = _player2ModelAnimation.get()) {
            second->sceneObject()->SetActive(true);
            if (_player2WalkInClip) {
                second->AddClip(_player2WalkInClip.get());
                second->Play(ClipName(_player2WalkInClip.get()));
            }
        }
    if (Engine::Animation* model = _playerModelAnimation.get(); model && _menuStepBackClip) {
        const std::string stepBack = ClipName(_menuStepBackClip.get());
        if (!model->GetState(stepBack)) model->AddClip(_menuStepBackClip.get());
        if (Engine::AnimationState* state = model->GetState(stepBack)) state->time = 0.5f;
        model->CrossFade(stepBack, 0.5f);
    }
    // The event names are copied into the callbacks, which therefore do not touch the TitleMenu
    // when they fire later.
    const std::string pump = _shotgunPumpSoundEvent;
    const std::string doorSound = _doorCloseSoundEvent;
    RoutineUtils::AfterSecondsRoutine(_shotgunPumpTime, [pump] {
        if (!pump.empty()) SoundController::FireEvent(pump, -1);
    });
    RoutineUtils::AfterSecondsRoutine(_doorWaitTime - 1.0f, [doorSound] {
        if (!doorSound.empty()) SoundController::FireEvent(doorSound, -1);
    });
    co_yield RoutineUtils::WaitForRealSeconds(_doorWaitTime - 0.5f);
    if (Door* door = _elevatorDoor.get()) door->Close();
    const Engine::Animation* doorClips = _doorAnimation.get();
    const Engine::AnimationState* closing = doorClips ? doorClips->GetState(Door::CloseClip) : nullptr;
    // Waits out the closing clip, or no time at all if the door has no such state. With the
    // defaults, a normal time scale and a 1.5 s clip, onFinish runs at 2.3 + 1.5 = 3.8 s, after
    // the weapon sound at 3.2 s; a clip shorter than 0.9 s would put it before that sound.
    co_yield RoutineUtils::WaitForRealSeconds(closing ? closing->length() : 0.0f);
    // Cleared before the callback, so that onFinish already sees isPlayingElevatorAnimation() as
    // false.
    _playing = false;
    if (onFinish) onFinish();
}

PlayerColours TitleMenu::GetPlayerColours(int playerIndex) {
    const LevelMetadata* metadata = LevelMetadata::instance();
    if (playerIndex == -1) return metadata ? metadata->defaultPlayer1Colours : PlayerColours{};
    if (playerIndex == -2) return metadata ? metadata->defaultPlayer2Colours : PlayerColours{};
    const SaveGameManager* saves = SaveGameManager::instance();
    // The tests run left to right, so the index is checked before the vector is read. An index
    // outside the saves, such as -3, or 4 with four records, logs an error and falls back to
    // player 1's defaults, and so does an empty record.
    if (!saves || playerIndex < 0 || playerIndex >= static_cast<int>(saves->globalSaveData.size()) ||
        !saves->globalSaveData[static_cast<std::size_t>(playerIndex)]) {
        DebugUtils::LogError("TitleMenu: no settings of player ", playerIndex, " to take colours from");
        return metadata ? metadata->defaultPlayer1Colours : PlayerColours{};
    }
    const GlobalSaveData& record = *saves->globalSaveData[static_cast<std::size_t>(playerIndex)];
    return PlayerColours::CreateFromHues(record.primaryColourHue, record.secondaryColourHue,
                                         record.illuminationColourHue);
}

// Colours passed in win over playerIndex; GetPlayerColours is then not called, so no saved record
// is needed for them.
void TitleMenu::SetPlayerColour(int playerIndex, std::optional<PlayerColours> playerColours) {
    Player::SetPlayerMaterial(MaterialOf(player1MaterialHolder.get()),
                              playerColours ? *playerColours : GetPlayerColours(playerIndex));
}

void TitleMenu::SetAltPlayerColour(int) {
    Player::SetPlayerMaterial(MaterialOf(player2MaterialHolder.get()), GetPlayerColours(-2));
}

void TitleMenu::FadePlayerColour(int playerIndex) {
    Engine::Material* material = MaterialOf(player1MaterialHolder.get());
    if (!material) return;
    // The running fade is stopped first, or two routines would write to the same material each
    // frame. The new one starts from the colours the material has at that moment, so a fade cut
    // short continues without a jump.
    StopCoroutine(_colourFade);
    _colourFade = StartCoroutine(LerpColourTo(Engine::Ref<Engine::Material>(material), GetPlayerColours(playerIndex),
                                              ColourFadeTime));
}

// The blend factor is the time in seconds, clamped: the colours arrive after one second and hold there.
Engine::Enumerator TitleMenu::LerpColourTo(Engine::Ref<Engine::Material> material, PlayerColours toColours,
                                           float time) {
    if (!material) co_return;
    const Engine::Color primary = material->GetColor("_Color");
    const Engine::Color secondary = material->GetColor("_SecondaryColor");
    const Engine::Color illumination = material->GetColor("_IllumColor");
    PlayerColours between;
    // At t = 0.25 a quarter of the way is covered; from 1.0 up to ColourFadeTime's 1.4 s the
    // factor stays 1. A time below one second would end the routine before the target colours are
    // reached.
    for (float t = 0; t < time;) {
        const float k = std::clamp(t, 0.0f, 1.0f);
        between.primaryColour = primary + (toColours.primaryColour - primary) * k;
        between.secondaryColour = secondary + (toColours.secondaryColour - secondary) * k;
        between.illuminationColour = illumination + (toColours.illuminationColour - illumination) * k;
        // The material is tested again after each wait, since it may be destroyed while the
        // routine is suspended.
        if (!material) co_return;
        Player::SetPlayerMaterial(material.get(), between);
        co_yield nullptr;
        t += Engine::Time::deltaTime();
    }
}

void TitleMenu::ForceAnimation() {
    // Advances the timer by the longest interval, 15 s by default, which covers any length drawn
    // between the two limits.
    if (_animationTimer) _animationTimer->Update(_timeBetweenAnimationsMax);
}

// Puts the scene back to its idle look: variations on, door open, idle clip playing. It neither
// stops a running ElevatorRoutine nor clears _playing.
void TitleMenu::DebugReset() {
    _playInbetweens = true;
    if (Door* door = _elevatorDoor.get()) door->Open(false);
    if (Engine::Animation* model = _playerModelAnimation.get(); model && _menuIdleClip)
        model->Play(ClipName(_menuIdleClip.get()));
}
