// MultiplayMenuController: the multiplayer menu's controller; so far the version error it shows a joining client.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class MultiplayMenuController : public Engine::Behaviour {
public:
    // The client must update when its own version is the older one; otherwise the host is the older one.
    void ShowVersionError(bool needsUpdate);

    static const Engine::TypeInfo& Type();
};
