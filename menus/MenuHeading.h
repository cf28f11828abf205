// MenuHeading: the logo or the heading above a player's menus, never both. The heading shows the name of the menu
// coming in; a menu without a name brings the logo back, and one that hides both sends them away.
#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "menus/Menu.h"

namespace Engine {
class SceneObject;
class TypeInfo;
}  // namespace Engine

class MenuHeading : public Menu {
public:
    Engine::Ref<Engine::SceneObject> _logoElement;     // the logo piece
    Engine::Ref<Engine::SceneObject> _headingElement;  // the heading piece; its label shows the heading

    // Activates the heading menu, then sets the heading for the menu its manager is bringing in.
    void BringIn(Action onFinish) override;
    void DismissImmediate() override;
    void SetHeadingTextForMenu(Action onFinish);
    // Shows the text as heading (a key when the label is localised), or the logo for empty text.
    void SetHeadingText(std::string newHeadingText, Action onFinish);
    void ShowLogo(Action onFinish);
    void BringInLogo(Action onFinish);
    void BringInHeading(Action onFinish);
    void DismissLogo(Action onFinish);
    void DismissHeading(Action onFinish);
    // Sends away whichever of the two is in; with neither, onFinish runs at once.
    void DismissAll(Action onFinish);

    bool isLogoActive() const;
    bool isHeadingActive() const;
    bool isLogoOrHeadingActive() const { return isLogoActive() || isHeadingActive(); }
    bool isLogoOrHeadingTransitioning() const;
    bool logoBroughtIn() const { return _logoBroughtIn; }
    bool headingBroughtIn() const { return _headingBroughtIn; }
    // What the heading's label holds.
    std::string headingText() const;

    static const Engine::TypeInfo& Type();

private:
    bool _logoBroughtIn = false;
    bool _headingBroughtIn = false;
    bool _atStart = true;
};
