// DialogSystem: a player's dialog box: a panel that opens with a sound, types a line, may wait for the player's
// press (with a marker and a sound) and closes. Each line runs as a killable routine; a new line cuts the old one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

class Routine;
class TypingText;

namespace Engine {
class AudioSource;
class GuiPanel;
class GuiScrollList;
class SceneObject;
class TypeInfo;
}  // namespace Engine

// The game places only the speakers' box (KVDialogSystem); this base is never a component of its own.
class DialogSystem : public Engine::Behaviour {
public:
    ~DialogSystem() override = 0;

    Engine::Ref<Engine::GuiPanel> _panel;
    Engine::Ref<TypingText> _text;
    Engine::Ref<Engine::GuiScrollList> _scrollList;  // holds the text; follows the caret down a long line
    Engine::Ref<Engine::AudioSource> _openingSound;   // played as the box opens and again as it closes
    Engine::Ref<Engine::AudioSource> _finishedSound;  // played when a line waits for the player's press
    Engine::Ref<Engine::SceneObject> _waitingForInputObject;  // the waiting marker; may be absent
    float _scrollAfterTypingTime = 2;  // seconds of game time a line stays after its typing ended

    // Told of every line the box starts to type, for the runner's log.
    static inline std::function<void(const DialogSystem&, const std::string& line)> lineShown;

    bool isOpen() const { return _isOpen; }
    bool isTransitioning() const;
    // The last line the box typed.
    const std::string& currentLine() const { return _currentLine; }

    void BringIn();
    void Dismiss();
    // A line; the box stays open. The handle is done when the line is.
    Engine::Coroutine Say(std::string message, bool allowInput);
    // A line, then the box closes (3 s after the line without input).
    Engine::Coroutine SayOneOff(std::string message, bool allowInput);
    void StopRoutines();
    // The player's skip press in this frame: the pointer, a touch, or the first player's Cross.
    static bool GetSkipInput();

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
    void OnSceneLoaded(Engine::Scene scene) override;

    // The handle a caller waits on; null when the routine already ended in its first step.
    static Engine::Coroutine HandleOf(const std::shared_ptr<Routine>& routine);
    void SetTextNow(const std::string& text);

private:
    Engine::Coroutine Say_Internal(std::string message, bool allowInput);
    Engine::Enumerator SaySequence(std::string message, bool allowInput);
    Engine::Enumerator SayOneOffSequence(std::string message, bool allowInput);
    void ShowWaitingMarker(bool shown);
    // Scrolls on by the frame's step while the caret stands outside the list's view.
    void FollowCaret(const TypingText& typing);

    bool _isOpen = false;
    std::string _currentLine;
    std::shared_ptr<Routine> _sayRoutine;
    std::shared_ptr<Routine> _oneOffRoutine;
};
