// Registers the menus folder's component types (whose tables bring their enumerations); safe to run more than once.
#include "menus/MenuTypes.h"

#include "engine/core/EngineLoop.h"
#include "engine/core/TypeInfo.h"
#include "menus/DefaultButtonHighlight.h"
#include "menus/DialogController.h"
#include "menus/GuiTextValueDisplay.h"
#include "menus/JoinLanMenuController.h"
#include "menus/LevelSelectController.h"
#include "menus/MainMenuController.h"
#include "menus/MapStringValueControl.h"
#include "menus/Menu.h"
#include "menus/MenuControllerProxy.h"
#include "menus/MenuElement.h"
#include "menus/MenuHeading.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/MultiplayMenuController.h"
#include "menus/ScoreMenuController.h"
#include "menus/ScoreTable.h"
#include "menus/PauseMenuController.h"
#include "menus/SelectDifficultyController.h"
#include "menus/SelectSlotController.h"
#include "menus/SettingsMenuController.h"
#include "menus/SliderValueDisplayAndDelegate.h"
#include "menus/StringValueDisplay.h"
#include "menus/TitleMenu.h"
#include "menus/ToggleValueDisplay.h"
#include "menus/TwoDimentionalSlider.h"
#include "menus/VotingMenuController.h"

// Hands the menus' component types to the engine's type registry, one call for each type. The
// order of the calls carries no data from one to the next, since each stands alone. Between them,
// one reset action is added to the engine loop, guarded by a static flag because this function may
// run again. A component type added to the menus needs its own call here to be registered with the
// rest.
void RegisterMenuTypes() {
    Engine::RegisterType<MenuElementBase>();
    Engine::RegisterType<MenuElement>();
    Engine::RegisterType<MenuListLayout>();
    Engine::RegisterType<Menu>();
    Engine::RegisterType<MenuElementValueDisplay>();
    Engine::RegisterType<SliderValueDisplay>();
    Engine::RegisterType<SliderValueDisplayAndDelegate>();
    Engine::RegisterType<ToggleValueDisplay>();
    Engine::RegisterType<GuiTextValueDisplay>();
    Engine::RegisterType<StringValueDisplay>();
    Engine::RegisterType<MapStringValueControl>();
    Engine::RegisterType<TwoDimentionalSlider>();
    Engine::RegisterType<DefaultButtonHighlight>();
    Engine::RegisterType<MenuControllerProxy>();
    Engine::RegisterType<MenuHeading>();
    Engine::RegisterType<TitleMenu>();
    Engine::RegisterType<MenuManager>();
    Engine::RegisterType<MenuManagerFactory>();
    Engine::RegisterType<DialogController>();
    Engine::RegisterType<MultiplayMenuController>();
    Engine::RegisterType<ScoreMenuController>();
    Engine::RegisterType<ScoreTable>();
    Engine::RegisterType<VotingMenuController>();
    Engine::RegisterType<JoinLanMenuController>();
    // The flag lives on between calls, so a second run repeats the registrations but not the
    // reset; without it, ResetStatics would be added once for every run.
    static bool resetAdded = false;
    if (!resetAdded) {
        resetAdded = true;
        // Nothing is reset at this point: the lambda is only stored for the loop's own reset. It
        // captures nothing, so it depends on no controller being alive when it runs.
        Engine::EngineLoop::AddReset([] { MultiplayMenuController::ResetStatics(); });
    }
    Engine::RegisterType<PauseMenuController>();
    Engine::RegisterType<SettingsMenuController>();
    Engine::RegisterType<SelectSlotController>();
    Engine::RegisterType<SelectDifficultyController>();
    Engine::RegisterType<LevelSelectController>();
    Engine::RegisterType<MainMenuController>();
}
