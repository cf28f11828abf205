// Registers the player folder's component and record types and its enumerations; safe to run more than once.
#include "player/PlayerTypes.h"

#include "engine/core/EnumInfo.h"
#include "engine/core/TypeInfo.h"
#include "player/ActorHealth.h"
#include "player/CameraController.h"
#include "player/GamepadConfiguration.h"
#include "player/Player.h"
#include "player/PlayerColours.h"
#include "player/PlayerInfo.h"
#include "player/PlayerInventory.h"
#include "player/PlayerManager.h"
#include "player/Weapon.h"

void RegisterPlayerTypes() {
    using Pad = GamepadConfiguration;
    Engine::TypeInfo::RegisterEnum(Engine::EnumInfo::Define<Pad>("GamepadConfiguration")
                                       .Value("Default", Pad::Default)
                                       .Value("SouthPaw", Pad::SouthPaw)
                                       .Value("Legacy", Pad::Legacy)
                                       .Value("LegacySouthPaw", Pad::LegacySouthPaw));
    Engine::RegisterType<PlayerColours>();
    Engine::RegisterType<CameraController>();
    Engine::RegisterType<ActorHealth>();
    Engine::RegisterType<Weapon>();
    Engine::RegisterType<PlayerInventory>();
    Engine::RegisterType<PlayerInfo>();
    Engine::RegisterType<Player>();
    Engine::RegisterType<PlayerManager>();
}
