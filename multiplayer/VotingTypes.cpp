// Registers the voting system.
#include "multiplayer/VotingTypes.h"

#include "engine/core/TypeInfo.h"
#include "multiplayer/MultiplayerVotingSystem.h"

// Hands the one voting component type to the engine's type registration.
void RegisterVotingTypes() { Engine::RegisterType<MultiplayerVotingSystem>(); }
