// Registers the menus folder's component types and enumerations; safe to run more than once.
#include "menus/MenuTypes.h"

#include "engine/core/EnumInfo.h"
#include "engine/core/TypeInfo.h"
#include "menus/DialogController.h"
#include "menus/Menu.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/MultiplayMenuController.h"
#include "menus/TitleMenu.h"

void RegisterMenuTypes() {
    Engine::RegisterType<Menu>();
    Engine::RegisterType<TitleMenu>();
    Engine::RegisterType<MenuManager>();
    Engine::RegisterType<MenuManagerFactory>();
    Engine::RegisterType<DialogController>();
    Engine::RegisterType<MultiplayMenuController>();

    using Option = MenuManager::MenuChangeOption;
    Engine::TypeInfo::RegisterEnum(Engine::EnumInfo::Define<Option>("MenuManager::MenuChangeOption")
                                       .Value("None", Option::None)
                                       .Value("FadeInBlurredOnChange", Option::FadeInBlurredOnChange)
                                       .Value("FadeOutBlurOnChange", Option::FadeOutBlurOnChange)
                                       .Value("DoNotFadeInBlur", Option::DoNotFadeInBlur)
                                       .Value("DoNotFadeOutBlur", Option::DoNotFadeOutBlur)
                                       .Value("DismissLogo", Option::DismissLogo)
                                       .Value("DismissLogoImmediate", Option::DismissLogoImmediate)
                                       .Value("DoNotBringInLogo", Option::DoNotBringInLogo)
                                       .Value("BringInLogo", Option::BringInLogo)
                                       .Value("DoNotRecordHistory", Option::DoNotRecordHistory));
    using Type = DialogController::DialogType;
    Engine::TypeInfo::RegisterEnum(Engine::EnumInfo::Define<Type>("DialogController::DialogType")
                                       .Value("OkBack", Type::OkBack)
                                       .Value("Ok", Type::Ok)
                                       .Value("Back", Type::Back)
                                       .Value("None", Type::None));
}
