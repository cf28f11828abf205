// The menus' moving pieces: a piece is a scene object whose own transition panel (if any) brings it in and sends it
// away; a piece without a panel arrives and leaves at once. Labels are written as keys when they are localised.
#pragma once

#include <functional>
#include <string>

namespace Engine {
class SceneObject;
}

namespace MenuPieces {

using Action = std::function<void()>;

// Plays the piece's bring-in (dismissal); onFinish runs once, when it has ended.
void BringIn(Engine::SceneObject* piece, Action onFinish);
void Dismiss(Engine::SceneObject* piece, Action onFinish);
// Ends the piece's running transition at once, firing what waits on it.
void EndTransition(Engine::SceneObject* piece);
bool IsTransitioning(const Engine::SceneObject* piece);
// Sets the duration of the first animation of the piece's bring-in (dismissal); false without a panel.
bool SetFirstAnimationDuration(Engine::SceneObject* piece, bool bringIn, float seconds);

// The label on the object or below it: written as a localisation key when it is localised, as text otherwise.
void WriteLabel(Engine::SceneObject* label, const std::string& text);
// What the label holds, read the same way.
std::string ReadLabel(const Engine::SceneObject* label);

}  // namespace MenuPieces
