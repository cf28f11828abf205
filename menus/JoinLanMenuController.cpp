// The LAN game list's registration.
#include "menus/JoinLanMenuController.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "menus/MenuElement.h"
#include "menus/MenuListLayout.h"
#include "menus/MenuManager.h"

const Engine::TypeInfo& JoinLanMenuController::Type() {
    using J = JoinLanMenuController;
    static const auto info = Engine::TypeInfo::Define<J, Engine::Behaviour>("JoinLanMenuController")
                                 .Field("_menuManager", &J::_menuManager)
                                 .Field("_gameScrollList", &J::_gameScrollList)
                                 .Field("_buttonTemplate", &J::_buttonTemplate)
                                 .Field("_joinByIpTemplate", &J::_joinByIpTemplate)
                                 .Field("_loadingIcon", &J::_loadingIcon)
                                 .Field("_refreshElement", &J::_refreshElement);
    return info;
}
