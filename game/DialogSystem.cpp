// The dialog box's opening, closing and the routines that type a line and wait for the player.
#include "game/DialogSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiPanel.h"
#include "engine/gui/GuiScrollList.h"
#include "engine/input/Input.h"
#include "framework/Routine.h"
#include "hud/TypingText.h"
#include "input/Gamepad.h"

namespace {
constexpr float OneOffLingerSeconds = 3;  // game time a one-off line without input stays before the box closes

void PlayOnce(Engine::AudioSource* source) {
    if (source && source->clip) source->PlayOneShot(source->clip.get());
}
}  // namespace

const Engine::TypeInfo& DialogSystem::Type() {
    static const auto info = Engine::TypeInfo::Define<DialogSystem, Engine::Behaviour>("DialogSystem")
        .Field("_panel", &DialogSystem::_panel)
        .Field("_text", &DialogSystem::_text)
        .Field("_scrollList", &DialogSystem::_scrollList)
        .Field("_openingSound", &DialogSystem::_openingSound)
        .Field("_finishedSound", &DialogSystem::_finishedSound)
        .Field("_waitingForInputObject", &DialogSystem::_waitingForInputObject)
        .Field("_scrollAfterTypingTime", &DialogSystem::_scrollAfterTypingTime);
    return info;
}

// The destructor is pure virtual in the header but still needs this body, because the destructor
// of a derived class calls it.
DialogSystem::~DialogSystem() = default;

void DialogSystem::Start() {
    // A line may have opened the box before Start runs. Its marker is then left as that line set
    // it.
    if (!_isOpen) ShowWaitingMarker(false);
}

void DialogSystem::OnSceneLoaded(Engine::Scene) {
    StopRoutines();
    StopAllCoroutines();
}

bool DialogSystem::isTransitioning() const {
    const Engine::GuiPanel* panel = _panel.get();
    return panel && panel->IsTransitioning();
}

void DialogSystem::ShowWaitingMarker(bool shown) {
    if (Engine::SceneObject* marker = _waitingForInputObject.get()) marker->SetActive(shown);
}

// The caret is brought into the list's own space so that it can be compared with the view's
// rectangle. A caret outside for half a second moves the scroll position by 0.5 in all, in small
// steps per frame.
void DialogSystem::FollowCaret(const TypingText& typing) {
    Engine::GuiScrollList* list = _scrollList.get();
    if (!list) return;
    const Engine::Vector3 caret = list->transform()->InverseTransformPoint(typing.currentCaretPosition());
    const Engine::Rect view = list->viewRect();
    const bool inside = caret.x >= view.xMin() && caret.x <= view.xMax() && caret.y >= view.yMin() &&
                        caret.y <= view.yMax();
    // One whole list length a second of game time.
    if (!inside) list->ScrollListTo(list->scrollPosition() + Engine::Time::deltaTime());
}

void DialogSystem::SetTextNow(const std::string& text) {
    if (TypingText* typing = _text.get()) typing->Text(text);
}

void DialogSystem::BringIn() {
    if (_isOpen) return;
    if (Engine::GuiPanel* panel = _panel.get()) panel->BringIn();
    // The box counts as open from the start of the panel's movement. SaySequence therefore waits
    // for isTransitioning separately before it types.
    _isOpen = true;
    // The previous line is cleared so that it does not show again while the panel comes in.
    SetTextNow("");
    ShowWaitingMarker(false);
    PlayOnce(_openingSound.get());
}

void DialogSystem::Dismiss() {
    Engine::GuiPanel* panel = _panel.get();
    // Without a panel the box keeps its open state, and closing a shut box plays no sound.
    if (!_isOpen || !panel) return;
    panel->Dismiss();
    _isOpen = false;
    ShowWaitingMarker(false);
    PlayOnce(_openingSound.get());
}

bool DialogSystem::GetSkipInput() {
    if (Engine::Input::GetMouseButtonDown(0)) return true;
    // Only a touch that begins in this frame counts, so a finger held down does not skip line
    // after line.
    for (int i = 0; i < Engine::Input::touchCount(); ++i)
        if (Engine::Input::GetTouch(i).phase == Engine::TouchPhase::Began) return true;
    return Gamepad::GetButtonDown(Gamepad::Button::Cross, 0);
}

// A one-off has two routines, the outer one and the line it waits for. Both must go: an outer one
// left alive would later close the box on the new line.
void DialogSystem::StopRoutines() {
    if (_oneOffRoutine) _oneOffRoutine->Kill();
    if (_sayRoutine) _sayRoutine->Kill();
}

Engine::Coroutine DialogSystem::HandleOf(const std::shared_ptr<Routine>& routine) {
    return routine ? routine->routine() : Engine::Coroutine();
}

Engine::Coroutine DialogSystem::Say(std::string message, bool allowInput) {
    return Say_Internal(std::move(message), allowInput);
}

Engine::Coroutine DialogSystem::Say_Internal(std::string message, bool allowInput) {
    StopRoutines();
    _sayRoutine = Routine::Start(SaySequence(std::move(message), allowInput));
    return HandleOf(_sayRoutine);
}

Engine::Coroutine DialogSystem::SayOneOff(std::string message, bool allowInput) {
    StopRoutines();
    // The first step runs inside Routine::Start, before this assignment. When it calls
    // Say_Internal, the StopRoutines there still sees the previous one-off and does not kill the
    // new one.
    _oneOffRoutine = Routine::Start(SayOneOffSequence(std::move(message), allowInput));
    return HandleOf(_oneOffRoutine);
}

Engine::Enumerator DialogSystem::SaySequence(std::string message, bool allowInput) {
    if (!_isOpen) BringIn();
    while (isTransitioning()) co_yield nullptr;

    if (TypingText* typing = _text.get()) typing->Type(message);
    // A new line starts at the top of the list.
    if (Engine::GuiScrollList* list = _scrollList.get()) list->ScrollListTo(0);
    _currentLine = message;
    if (lineShown) lineShown(*this, message);
    bool skip = false;
    // While typing goes on this moves forward each frame, so the lingering counts from the last
    // frame that typed. With 2 s set and typing last seen at 5.0, the loop ends at the first frame
    // at or after 7.0.
    float typingFinished = Engine::Time::timeSinceLevelLoad();
    while (true) {
        TypingText* typing = _text.get();
        // Without a text component there is nothing to type or linger over, and the loop ends at
        // once.
        if (!typing || skip) break;
        const float now = Engine::Time::timeSinceLevelLoad();
        if (typing->isTyping()) typingFinished = now;
        else if (now - typingFinished >= _scrollAfterTypingTime) break;
        if (allowInput) {
            skip = GetSkipInput();
            // A press during typing completes the text; one during the lingering ends it early.
            // Either way the loop passes one more frame before it leaves.
            if (skip) typing->Skip();
        }
        FollowCaret(*typing);
        co_yield nullptr;
    }
    if (!allowInput) co_return;

    // The press that ended the typing or the lingering was in an earlier frame: this one needs a press of its own.
    ShowWaitingMarker(true);
    if (Engine::AudioSource* finished = _finishedSound.get()) finished->Play();
    while (!GetSkipInput()) co_yield nullptr;
    ShowWaitingMarker(false);
}

Engine::Enumerator DialogSystem::SayOneOffSequence(std::string message, bool allowInput) {
    const Engine::Coroutine line = Say_Internal(std::move(message), allowInput);
    // The handle is null when the line already ended in its first step, and there is then nothing
    // to wait for.
    if (line) co_yield line;
    // This comes on top of the line's own lingering: with the default 2 s the box closes about 5 s
    // after typing ends. With input it closes right after the player's press.
    if (!allowInput) co_yield Engine::WaitForSeconds(OneOffLingerSeconds);
    Dismiss();
}
