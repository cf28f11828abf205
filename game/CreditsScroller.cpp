// The credits' scroll: up by itself on game time, paused after a press or a drag, ended at its last position.
#include "game/CreditsScroller.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/TextAsset.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiPanel.h"
#include "engine/gui/GuiText.h"
#include "framework/BuildPrefs.h"
#include "framework/DebugUtils.h"
#include "game/CreditsScrollList.h"

// Moves a scroll list a little each frame while active, and reports once when it reaches the end
// position. One timer holds the scrolling back: input on the list and dragging restart it with
// different lengths, and the frame update waits for it to run out. ShowCredits must be called to
// begin, since the start routine just prepares the text, the input hook and the rows.
const Engine::TypeInfo& CreditsScroller::Type() {
    using S = CreditsScroller;
    static const auto info = Engine::TypeInfo::Define<S, Engine::Behaviour>("CreditsScroller")
                                 .Field("_scrollList", &S::_scrollList)
                                 .Field("_creditsScrollSpeed", &S::_creditsScrollSpeed)
                                 .Field("_maxScroll", &S::_maxScroll)
                                 .Field("_menuButton", &S::_menuButton)
                                 .Field("_text", &S::_text)
                                 .Field("_creditsAsset", &S::_creditsAsset)
                                 .Field("_marrowickItem", &S::_marrowickItem)
                                 .Field("_versionText", &S::_versionText)
                                 .Field("_messageTarget", &S::_messageTarget)
                                 .Message("ShowCredits", &S::ShowCredits)
                                 .Message("HideCredits", &S::HideCredits)
                                 .Message("BackToMenu", &S::BackToMenu);
    return info;
}

void CreditsScroller::Start() { StartCoroutine(StartRoutine()); }

Engine::Enumerator CreditsScroller::StartRoutine() {
    _dragTimer = Framework::GameTimer(0);
    _dragTimer.Reset();
    if (_text && _creditsAsset) _text->Text(_creditsAsset->text());
    if (CreditsScrollList* list = _scrollList.get())
        list->AddInputDelegate(Engine::GuiControl::InputDelegate(this, &CreditsScroller::OnListInput));
    co_yield nullptr;
    if (BuildPrefs::GetString("publisher", "") != MarrowickPublisher) {
        DebugUtils::LogDebug("Removing marrowick references!");
        // The list is told to let go of the row without destroying it, and the destruction follows
        // separately, so the row also goes when there is no list.
        if (CreditsScrollList* list = _scrollList.get()) list->RemoveItem(_marrowickItem.get(), false);
        if (Engine::SceneObject* row = _marrowickItem.get()) Engine::Object::Destroy(row);
    }
    if (CreditsScrollList* list = _scrollList.get()) list->ScrollListTo(1);
}

// Events that leave the list unpressed, such as a release, do not restart the pause.
void CreditsScroller::OnListInput(const Engine::PointerEvent&) {
    const CreditsScrollList* list = _scrollList.get();
    if (list && list->isPressed()) RestartPause(PressPause);
}

void CreditsScroller::RestartPause(float length) {
    _dragTimer.SetTimerLength(length);
    _dragTimer.Reset();
}

// The position goes back to the top before scrolling is switched on; a list left at its end would
// count as finished in the next LateUpdate. The panel is brought in only when a menu button is
// set.
void CreditsScroller::ShowCredits() {
    if (CreditsScrollList* list = _scrollList.get()) list->ScrollListTo(0);
    _isActive = true;
    if (Engine::SceneObject* button = _menuButton.get()) {
        button->SetActive(false);
        if (Engine::GuiPanel* panel = sceneObject()->GetComponent<Engine::GuiPanel>()) panel->BringIn();
    }
}

void CreditsScroller::LateUpdate() {
    CreditsScrollList* list = _scrollList.get();
    if (!_isActive || !list) return;
    const float step = Engine::Time::deltaTime();
    _dragTimer.Update(step);
    // Each dragged frame restarts the 3 second pause, so it is counted from the last one.
    // Undisturbed, 0.1 per second covers 0.9222 in about 9.2 seconds.
    if (list->isDragging())
        RestartPause(DragPause);
    else if (_dragTimer.hasFinished())
        list->ScrollListTo(list->scrollPosition + _creditsScrollSpeed * step);
    if (Engine::SceneObject* button = _menuButton.get(); button && list->scrollPosition >= _maxScroll)
        button->SetActive(true);
    // Clamping makes the equality test below dependable: a step to 0.93 is brought back to exactly
    // _maxScroll.
    const float clamped = std::clamp(list->scrollPosition, 0.0f, _maxScroll);
    if (clamped != list->scrollPosition) list->ScrollListTo(clamped);
    if (list->scrollPosition == _maxScroll) {
        if (Engine::Behaviour* target = _messageTarget.get())
            target->sceneObject()->SendMessage(Engine::Msg<"CreditsFinished">, {},
                                               Engine::SendMessageOptions::RequireReceiver);
        // Going inactive stops the message from being sent again every frame while the list rests
        // at its end.
        _isActive = false;
    }
}
