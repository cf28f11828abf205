// MenuManager: one local player's menu driver; so far its player index and the controllers others reach through it.
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class DialogController;
class MultiplayMenuController;

namespace Engine {
class TypeInfo;
}

class MenuManager : public Engine::Behaviour {
public:
    // The options of one menu change, tested as a set.
    enum class MenuChangeOption : std::int32_t {
        None = 0,
        FadeInBlurredOnChange = 1,
        FadeOutBlurOnChange = 2,
        DoNotFadeInBlur = 3,
        DoNotFadeOutBlur = 4,
        DismissLogo = 5,
        DismissLogoImmediate = 6,
        DoNotBringInLogo = 7,
        BringInLogo = 8,
        DoNotRecordHistory = 9,
    };

    Engine::Ref<DialogController> dialogController;  // the manager's modal dialog
    Engine::Ref<MultiplayMenuController> multiplayerMenuController;

    // The local player served, 0 to 3; -1 until Init.
    int playerIndex() const { return _playerIndex; }
    void Init(int index);

    static const Engine::TypeInfo& Type();

protected:
    // A manager placed in a scene without a factory serves player 0.
    void Start() override;

private:
    int _playerIndex = -1;
};
