// CutsceneController: the scene singleton of a cutscene scene. It plays its shots in order (each a template under
// "Cutscenes/", made a second ahead and destroyed when the next starts), lets the player skip the whole scene, and
// at the end covers every screen with a loading screen and loads the following scene or the title.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "framework/SingletonBehaviour.h"
#include "game/KVDialogSystem.h"

class Cutscene;
class SoundLibrary;

namespace Engine {
class Camera;
class SceneObject;
class TypeInfo;
}  // namespace Engine

class CutsceneController : public SingletonBehaviour<CutsceneController> {
public:
    static constexpr const char* ShotFolder = "Cutscenes/";
    static constexpr float PreloadDelay = 1.0f;  // seconds after a shot starts before the next one is made
    static constexpr float SkipDelay = 0.25f;    // seconds of game time between a skip and the end

    struct CutsceneShot {
        std::string name;  // the template's name under "Cutscenes/"
        float time = 0;    // seconds the shot lasts
        bool waitForContinue = false;
        Engine::Ref<Cutscene> cutscene;  // the made copy, null until loaded

        // Makes the copy from its template, inactive; nothing when it is made. False when the template is missing
        // or has no Cutscene at its root.
        bool Load();
        void Play();
        void Destroy();

        static const Engine::TypeInfo& Type();
    };

    Engine::Ref<KVDialogSystem> _dialogSystem;
    std::string _followingSceneName;
    Engine::Ref<Engine::Camera> _camera;
    Engine::Ref<Engine::SceneObject> _skipButton;  // may be absent
    Engine::Ref<SoundLibrary> _cutsceneSoundLibrary;  // may be absent
    bool _followingSceneIsTitle = false;
    Engine::Ref<Engine::Camera> _coopCamera;

    std::vector<CutsceneShot>& cutsceneShots() { return _cutsceneShots; }
    const std::vector<CutsceneShot>& cutsceneShots() const { return _cutsceneShots; }
    int currentShotIndex() const { return _currentShotIndex; }
    const CutsceneShot* currentShot() const { return _currentShot; }
    bool running() const { return _running; }
    // How many times the end has begun; it begins once per cutscene.
    int finishCount() const { return _finishCount; }

    void SkipCutscene();
    // Advances a shot that waits for continue; nothing otherwise.
    void Continue();
    // Speaks the line of that key in the cutscene's dialog box; with `wait`, the player's press on it continues
    // the cutscene. Returns the routine that says it.
    Engine::Coroutine ShowDialog(std::string text, KVDialogSystem::Character ch, bool wait);
    void StartSoundLoop(const std::string& loopName);
    void StopSoundLoop(const std::string& loopName);
    void NextShot();
    void FinishedCutscene();
    void LoadCutscene(int index);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Enumerator StartRoutine();
    Engine::Enumerator PreloadRoutine(int afterIndex);
    Engine::Enumerator SkipRoutine();
    Engine::Enumerator EndRoutine();
    Engine::Enumerator DialogSequence(std::string text, KVDialogSystem::Character ch, bool wait);

    std::vector<CutsceneShot> _cutsceneShots;  // in playing order
    int _currentShotIndex = -1;
    CutsceneShot* _currentShot = nullptr;
    float _currentTimer = 0;  // seconds of game time in the current shot
    bool _running = false;
    std::map<std::string, int> _soundLoops;
    bool _cameraRegistered = false;
    int _finishCount = 0;
};
