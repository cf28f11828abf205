// The cutscene controller: its shots made ahead and played in order, the skip, the dialog lines and sound loops of
// the shots, and the end that covers every screen and loads the following scene or the title.
#include "game/CutsceneController.h"

#include <limits>
#include <memory>

#include "audio/SoundController.h"
#include "audio/SoundLibrary.h"
#include "audio/TovikSoundManager.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiControl.h"
#include "engine/gui/UIManager.h"
#include "engine/input/Input.h"
#include "engine/rendering/Camera.h"
#include "framework/DebugUtils.h"
#include "framework/LayerPresets.h"
#include "game/Cutscene.h"
#include "game/GameSession.h"
#include "game/GameStarter.h"
#include "game/MusicManager.h"
#include "hud/Language.h"
#include "input/Gamepad.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"

namespace {

void StopEverySound() {
    if (TovikSoundManager* sounds = TovikSoundManager::instance()) sounds->StopAllSounds(true);
}

// The player's confirming press on a line: Cross on the first pad, a click or a touch.
bool ConfirmPressed() {
    return Gamepad::GetButtonDown(Gamepad::Button::Cross, 0) || Engine::Input::GetMouseButtonDown(0);
}

}  // namespace

// Called from both PreloadRoutine and NextShot. A copy that is already made is kept, so whichever
// call comes second just returns true.
bool CutsceneController::CutsceneShot::Load() {
    if (cutscene) return true;
    const std::string path = std::string(ShotFolder) + name;
    Engine::SceneObject* source = Engine::SceneFile::LoadTemplate(path);
    // The Cutscene is looked for on the template itself, so a template without one is refused
    // before any copy is put in the scene.
    const Cutscene* shot = source ? source->GetComponent<Cutscene>() : nullptr;
    if (!shot) {
        DebugUtils::LogError("The cutscene shot ", path, " is missing or has no Cutscene at its root");
        return false;
    }
    Engine::SceneObject* copy = Engine::Instantiate(source);
    if (!copy) return false;
    // The copy may be made well before its turn. It stays switched off until Play, so its
    // animation and events do not start early.
    copy->SetActive(false);
    cutscene = copy->GetComponent<Cutscene>();
    return cutscene.get() != nullptr;
}

// After a failed Load there is no copy and this does nothing, which lets NextShot call it without
// looking at the result again.
void CutsceneController::CutsceneShot::Play() {
    if (Cutscene* shot = cutscene.get()) shot->sceneObject()->SetActive(true);
}

void CutsceneController::CutsceneShot::Destroy() {
    if (Cutscene* shot = cutscene.get()) Engine::Object::Destroy(shot->sceneObject());
    // With the reference cleared, a second Destroy finds nothing to do and a later Load would make
    // a fresh copy.
    cutscene = nullptr;
}

// Only the three values set per shot are registered. The made copy is left out because Load fills
// it at run time.
const Engine::TypeInfo& CutsceneController::CutsceneShot::Type() {
    using S = CutsceneController::CutsceneShot;
    static const auto info = Engine::TypeInfo::Define<S>("CutsceneController::CutsceneShot")
                                 .Field("name", &S::name)
                                 .Field("time", &S::time)
                                 .Field("waitForContinue", &S::waitForContinue);
    return info;
}

const Engine::TypeInfo& CutsceneController::Type() {
    using C = CutsceneController;
    static const auto info = Engine::TypeInfo::Define<C, Engine::Behaviour>("CutsceneController")
                                 .Field("_cutsceneShots", &C::_cutsceneShots)
                                 .Field("_dialogSystem", &C::_dialogSystem)
                                 .Field("_followingSceneName", &C::_followingSceneName)
                                 .Field("_camera", &C::_camera)
                                 .Field("_skipButton", &C::_skipButton)
                                 .Field("_cutsceneSoundLibrary", &C::_cutsceneSoundLibrary)
                                 .Field("_followingSceneIsTitle", &C::_followingSceneIsTitle)
                                 .Field("_coopCamera", &C::_coopCamera)
                                 .Message("SkipCutscene", &C::SkipCutscene)
                                 .Message("Continue", &C::Continue);
    return info;
}

void CutsceneController::Awake() { SingletonBehaviour::Awake(); }

void CutsceneController::Start() {
    // Only the component that holds the singleton runs the cutscene; a second one in the scene
    // stays idle.
    if (instance() != this) return;
    StartCoroutine(StartRoutine());
}

void CutsceneController::OnDestroy() {
    // A cutscene torn down mid-way (a quit, an invitation) leaves no camera of its own in the GUI's list.
    if (_cameraRegistered) {
        if (Engine::UIManager* ui = Engine::UIManager::instance()) ui->RemoveUICamera(_camera.get());
        _cameraRegistered = false;
    }
    SingletonBehaviour::OnDestroy();
}

Engine::Enumerator CutsceneController::StartRoutine() {
    SoundController* sounds = SoundController::instance();
    if (sounds && _cutsceneSoundLibrary) sounds->AddLibraries({_cutsceneSoundLibrary});
    Engine::UIManager* ui = Engine::UIManager::instance();
    if (ui && _camera) {
        ui->AddUICamera(_camera.get(), static_cast<std::uint32_t>(LayerPresets::UIMask()),
                        std::numeric_limits<float>::infinity(), 0);
        _cameraRegistered = true;
    }
    // No level's managers outlive the level into the cutscene.
    if (Engine::SceneObject* levelCommon = Engine::SceneObject::FindWithTag(GameStarter::LevelCommonTag))
        Engine::Object::Destroy(levelCommon);
    if (MusicManager* music = MusicManager::instance()) music->StopMusic();
    co_yield nullptr;
    if (const MenuManagerFactory* factory = MenuManagerFactory::instance())
        factory->ForEachMenuManager([](MenuManager& manager) { manager.Hide(); });
    NextShot();
    // Until this is set, Update reads no skip key and counts no time, and FinishedCutscene returns
    // at once.
    _running = true;
}

// The index starts at -1, so with three shots the first three calls play 0, 1 and 2 and the fourth
// reaches 3 and begins the end. On that last call the old shot is not destroyed: its picture stays
// up until EndRoutine has covered the screens.
void CutsceneController::NextShot() {
    ++_currentShotIndex;
    if (_currentShotIndex >= static_cast<int>(_cutsceneShots.size())) {
        FinishedCutscene();
        return;
    }
    if (_currentShot) _currentShot->Destroy();
    // This points into the vector, so the list of shots must not be resized or replaced while a
    // shot is current.
    _currentShot = &_cutsceneShots[_currentShotIndex];
    if (!_currentShot->Load()) {
        // A shot whose template is missing is passed over at the next frame, even one that waits: nothing in it
        // could ever continue the cutscene.
        _currentShot->waitForContinue = false;
        // With a time of 0 the next Update already finds the timer at or past the end and moves
        // on.
        _currentShot->time = 0;
    }
    _currentShot->Play();
    // The time by which the last shot overran is dropped, not carried over: a 2 s shot that ends
    // at 2.03 s does not shorten the next one by 0.03 s.
    _currentTimer = 0;
    StartCoroutine(PreloadRoutine(_currentShotIndex));
}

// Routines may overlap when shots are shorter than the delay. If shot 0 lasts 0.4 s, its routine
// wakes at 1.0 s, during shot 1, and makes shot 2; the routine of shot 1 wakes at 1.4 s and finds
// it made. A shot reached before any routine made it is loaded by NextShot itself.
Engine::Enumerator CutsceneController::PreloadRoutine(int) {
    co_yield Engine::WaitForSeconds(PreloadDelay);
    // The shot after the one current now, which may have moved on meanwhile.
    const int next = _currentShotIndex + 1;
    if (_currentShotIndex >= 0 && next < static_cast<int>(_cutsceneShots.size())) _cutsceneShots[next].Load();
}

void CutsceneController::Update() {
    if (!_currentShot || !_running) return;
    if (Gamepad::IsGamepadAvailable(0) && Gamepad::GetButtonDown(Gamepad::Button::Circle, 0)) SkipCutscene();
    if (Engine::Input::GetKeyDown(static_cast<Engine::KeyCode>(GameSession::BackButton()))) SkipCutscene();
    // A waiting shot never runs out of time. It is left through Continue, a direct NextShot or the
    // end of the cutscene.
    if (!_running || _currentShot->waitForContinue) return;
    _currentTimer += Engine::Time::deltaTime();
    if (_currentTimer >= _currentShot->time) NextShot();
}

// Each call starts its own routine, so repeated presses give several. The first to reach
// FinishedCutscene clears _running, and the others then return there without effect.
void CutsceneController::SkipCutscene() { StartCoroutine(SkipRoutine()); }

Engine::Enumerator CutsceneController::SkipRoutine() {
    StopEverySound();
    // _running stays true during this delay, so the shots go on being timed. If the last one ends
    // meanwhile, the end begins from NextShot and the call below does nothing.
    co_yield Engine::WaitForSeconds(SkipDelay);
    FinishedCutscene();
}

void CutsceneController::Continue() {
    // DialogSequence calls this after every confirmed line, so a press on a line spoken in a timed
    // shot must not cut that shot short.
    if (!_currentShot || !_currentShot->waitForContinue) return;
    NextShot();
}

void CutsceneController::FinishedCutscene() {
    // This guard makes the end begin once, whether the last shot or a skip gets here first.
    // Without it two EndRoutines could each load the next scene.
    if (!_running) return;
    if (Engine::SceneObject* button = _skipButton.get()) button->SetActive(false);
    _running = false;
    ++_finishCount;
    // Only the camera this cutscene put in the GUI's list is taken out of it.
    if (_cameraRegistered) {
        if (Engine::UIManager* ui = Engine::UIManager::instance()) ui->RemoveUICamera(_camera.get());
        _cameraRegistered = false;
    }
    StopEverySound();
    StartCoroutine(EndRoutine());
}

Engine::Enumerator CutsceneController::EndRoutine() {
    co_yield nullptr;
    if (const MenuManagerFactory* factory = MenuManagerFactory::instance()) {
        // The count is shared with the callbacks, which may run frames later, so it stays valid
        // for as long as one of them is held. The number of managers is only written during the
        // walk itself and can be a plain local.
        auto shown = std::make_shared<int>(0);
        int managers = 0;
        // With two managers the routine waits until both have reported their loading screen; with
        // none, 0 < 0 is false and it goes straight on.
        factory->ForEachMenuManager([shown, &managers](MenuManager& manager) {
            ++managers;
            manager.ShowLoadingScreen([shown] { ++*shown; }, true);
        });
        while (*shown < managers) co_yield nullptr;
    }
    if (SoundController* sounds = SoundController::instance(); sounds && _cutsceneSoundLibrary)
        sounds->RemoveLibrary(_cutsceneSoundLibrary.get());
    if (_followingSceneIsTitle) {
        // The last shot has stayed up while the loading screens came in, so its events may have
        // fired sounds since FinishedCutscene stopped them.
        StopEverySound();
        const MenuManagerFactory* factory = MenuManagerFactory::instance();
        MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
        GameStarter* starter = manager ? manager->gameStarter.get() : nullptr;
        if (!starter) {
            DebugUtils::LogError("The cutscene cannot return to the title: player 1 has no menu manager");
            co_return;
        }
        starter->LoadTitleScreen(false);
        co_return;
    }
    // The screens are covered by now, so removing the last shot shows no gap. With no current
    // shot, a late Continue does nothing.
    if (_currentShot) _currentShot->Destroy();
    _currentShot = nullptr;
    const std::shared_ptr<Engine::AsyncOperation> load = Engine::SceneManager::LoadSceneAsync(_followingSceneName);
    if (!load) {
        DebugUtils::LogError("The scene after the cutscene, \"", _followingSceneName, "\", could not be loaded");
        co_return;
    }
    co_yield load;
}

Engine::Coroutine CutsceneController::ShowDialog(std::string text, KVDialogSystem::Character ch, bool wait) {
    // The key is turned into the text of the line here, at the call, so the routine works with the
    // finished text.
    return StartCoroutine(DialogSequence(Language::Get(text), ch, wait));
}

Engine::Enumerator CutsceneController::DialogSequence(std::string text, KVDialogSystem::Character ch, bool wait) {
    // Without a dialog box nothing is said, but a waiting line still takes its press and continues
    // the cutscene.
    if (KVDialogSystem* dialog = _dialogSystem.get()) dialog->SayOneOff(text, ch, false, wait);
    if (!wait) co_return;
    // The line waits for the player's press before it lets the cutscene go on.
    co_yield nullptr;
    while (!ConfirmPressed()) co_yield nullptr;
    Continue();
}

void CutsceneController::StartSoundLoop(const std::string& loopName) {
    // A second start under the same name replaces the id kept: the first start's sound plays on until every sound
    // stops at the end.
    _soundLoops[loopName] = SoundController::FireEvent(loopName + "_Start", -1);
}

void CutsceneController::StopSoundLoop(const std::string& loopName) {
    const auto found = _soundLoops.find(loopName);
    // A name that was never started, or was already stopped, fires no stop event.
    if (found == _soundLoops.end()) return;
    SoundController::FireEvent(loopName + "_Stop", found->second);
    _soundLoops.erase(found);
}

void CutsceneController::LoadCutscene(int) {}
