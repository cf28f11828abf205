// The menus folder's registration.
#pragma once

void RegisterMenuTypes();
