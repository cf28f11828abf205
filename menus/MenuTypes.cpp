// Registers the menus folder's component types (whose tables bring their enumerations); safe to run more than once.
#include "menus/MenuTypes.h"

#include "engine/core/TypeInfo.h"
#include "menus/DialogController.h"
#include "menus/Menu.h"
#include "menus/MenuHeading.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/MultiplayMenuController.h"
#include "menus/TitleMenu.h"

void RegisterMenuTypes() {
    Engine::RegisterType<Menu>();
    Engine::RegisterType<MenuHeading>();
    Engine::RegisterType<TitleMenu>();
    Engine::RegisterType<MenuManager>();
    Engine::RegisterType<MenuManagerFactory>();
    Engine::RegisterType<DialogController>();
    Engine::RegisterType<MultiplayMenuController>();
}
