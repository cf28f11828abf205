// The match controller's mutant role: who holds it, how it passes on at a death and when a participant leaves.
#include <algorithm>
#include <vector>

#include "game/GameController.h"
#include "player/ActorHealth.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"

namespace {

// Every participant the controller may have to tell: the registry's, and the two named ones when it lacks them.
std::vector<std::shared_ptr<PlayerInfo>> Participants(const std::shared_ptr<PlayerInfo>& oldMutant,
                                                      const std::shared_ptr<PlayerInfo>& newMutant) {
    std::vector<std::shared_ptr<PlayerInfo>> all;
    if (const PlayerManager* manager = PlayerManager::instance()) all = manager->GetAllPlayerInfos();
    for (const auto& named : {oldMutant, newMutant})
        if (named && std::find(all.begin(), all.end(), named) == all.end()) all.push_back(named);
    return all;
}

bool IsAlive(const std::shared_ptr<PlayerInfo>& info) {
    const Player* player = info ? info->player.get() : nullptr;
    const ActorHealth* health = player ? player->actorHealth.get() : nullptr;
    return health && !health->isDead;
}

}  // namespace

void GameController::SetMutant(std::shared_ptr<PlayerInfo> newMutant) {
    const std::vector<std::shared_ptr<PlayerInfo>> participants = Participants(currentMutantInfo, newMutant);
    for (const auto& info : participants) {
        Player* player = info ? info->player.get() : nullptr;
        if (player && (info == currentMutantInfo || player->isMutant())) player->SetIsMutant(false, true);
    }
    if (Player* player = newMutant ? newMutant->player.get() : nullptr) player->SetIsMutant(true, true);
    // The multiplayer score screen refreshes here once the score menu exists.
    const bool nobodyWasMutant = nobodyIsMutant();
    currentMutantInfo = std::move(newMutant);
    for (const auto& info : participants)
        if (Player* player = info ? info->player.get() : nullptr) player->OnMutantHasChanged(nobodyWasMutant);
}

// Telling the other peers (OnRemoteSetMutant, OnRemoteSetMutantNobody) is the match networking's: its remote
// calls take their wire places with the rest of the controller's.
void GameController::TrySetMutant(const std::shared_ptr<PlayerInfo>& killerInfo,
                                  const std::shared_ptr<PlayerInfo>& victimInfo) {
    if (killerInfo != victimInfo) {
        if (nobodyIsMutant() && IsAlive(killerInfo)) {
            SetMutant(killerInfo);
            return;
        }
        const Player* victim = victimInfo ? victimInfo->player.get() : nullptr;
        const bool victimWasMutant = victimInfo && (victimInfo == currentMutantInfo || (victim && victim->isMutant()));
        if (!victimWasMutant) return;
        if (IsAlive(killerInfo)) {
            SetMutant(killerInfo);
            return;
        }
    } else if (!victimInfo || victimInfo != currentMutantInfo) {
        return;
    }
    SetMutant(nullptr);
}

void GameController::ClearIfMutant(const std::shared_ptr<PlayerInfo>& playerInfo) {
    if (playerInfo && playerInfo == currentMutantInfo) SetMutant(nullptr);
}
