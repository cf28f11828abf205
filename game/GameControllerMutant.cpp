// The match controller's mutant role: who holds it, how it passes on at a death and when a participant leaves, and
// the other peers told of each change.
#include <algorithm>
#include <vector>

#include "game/GameController.h"
#include "game/GameSession.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/ScoreMenuController.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerView.h"
#include "multiplayer/RemoteCallMode.h"
#include "player/ActorHealth.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"

namespace {

// Every participant the controller may have to tell: the registry's, and the two named ones when it lacks them.
std::vector<std::shared_ptr<PlayerInfo>> Participants(const std::shared_ptr<PlayerInfo>& oldMutant,
                                                      const std::shared_ptr<PlayerInfo>& newMutant) {
    // Starts from the registry's list, copied so that the role change can walk it while players
    // react. With no registry the list holds only the named participants.
    std::vector<std::shared_ptr<PlayerInfo>> all;
    if (const PlayerManager* manager = PlayerManager::instance()) all = manager->GetAllPlayerInfos();
    // A named participant missing from the registry, such as a mutant who has just left, is still
    // added; the search keeps one who is registered from being told twice.
    for (const auto& named : {oldMutant, newMutant})
        if (named && std::find(all.begin(), all.end(), named) == all.end()) all.push_back(named);
    return all;
}

// A participant counts as alive only when its player and that player's health can both be reached,
// so one without a player object can't take the role.
bool IsAlive(const std::shared_ptr<PlayerInfo>& info) {
    const Player* player = info ? info->player.get() : nullptr;
    const ActorHealth* health = player ? player->actorHealth.get() : nullptr;
    return health && !health->isDead;
}

// The score screens show the mutant's row: offline only the first player's, otherwise every local player's.
void RefreshScoreScreens() {
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    if (!factory) return;
    if (GameSession::isOffline()) {
        const MenuManager* first = factory->GetMenuManager(0);
        if (ScoreMenuController* screen = first ? first->scoreMenuController.get() : nullptr) screen->UpdateTexts();
        return;
    }
    factory->ForEachMenuManager([](MenuManager& manager) {
        if (ScoreMenuController* screen = manager.scoreMenuController.get()) screen->UpdateTexts();
    });
}

}  // namespace

// The order matters: old flags are cleared before the new one is set, so giving the role to its
// present holder leaves that player flagged.
void GameController::SetMutant(std::shared_ptr<PlayerInfo> newMutant) {
    const std::vector<std::shared_ptr<PlayerInfo>> participants = Participants(currentMutantInfo, newMutant);
    for (const auto& info : participants) {
        Player* player = info ? info->player.get() : nullptr;
        // Besides the recorded holder, a player whose own flag is still set is reset too.
        if (player && (info == currentMutantInfo || player->isMutant())) player->SetIsMutant(false, true);
    }
    if (Player* player = newMutant ? newMutant->player.get() : nullptr) player->SetIsMutant(true, true);
    RefreshScoreScreens();
    // Read before the assignment below, which would make it describe the new holder. Passing from
    // nobody to A reports true, from A to B false.
    const bool nobodyWasMutant = nobodyIsMutant();
    currentMutantInfo = std::move(newMutant);
    // Runs last, so a player that reads currentMutantInfo in its reaction finds the new holder.
    for (const auto& info : participants)
        if (Player* player = info ? info->player.get() : nullptr) player->OnMutantHasChanged(nobodyWasMutant);
}

// The change is made here first, so the call goes to the others only; with no connection or view
// it stays local.
void GameController::ChangeMutant(const std::shared_ptr<PlayerInfo>& newMutant) {
    SetMutant(newMutant);
    if (GameSession::isOffline() || !Multiplayer::isConnected()) return;
    MultiplayerView* view = _multiplayerView.get();
    if (!view) return;
    if (newMutant)
        view->RPC("OnRemoteSetMutant", RemoteCallMode::Others, newMutant->multiplayerPlayer);
    else
        view->RPC("OnRemoteSetMutantNobody", RemoteCallMode::Others);
}

// Offline or on the host; a change is told to the other peers.
void GameController::TrySetMutant(const std::shared_ptr<PlayerInfo>& killerInfo,
                                  const std::shared_ptr<PlayerInfo>& victimInfo) {
    if (killerInfo != victimInfo) {
        if (nobodyIsMutant() && IsAlive(killerInfo)) {
            ChangeMutant(killerInfo);
            return;
        }
        const Player* victim = victimInfo ? victimInfo->player.get() : nullptr;
        // The victim's own flag counts as well as the record.
        const bool victimWasMutant = victimInfo && (victimInfo == currentMutantInfo || (victim && victim->isMutant()));
        if (!victimWasMutant) return;
        if (IsAlive(killerInfo)) {
            ChangeMutant(killerInfo);
            return;
        }
    } else if (!victimInfo || victimInfo != currentMutantInfo) {
        // Killer and victim are the same here, and both may be null. Without the null test, that
        // would match an empty role and announce a change.
        return;
    }
    ChangeMutant(nullptr);
}

void GameController::ClearIfMutant(const std::shared_ptr<PlayerInfo>& playerInfo) {
    // A null argument would equal the empty role, hence the first test.
    if (playerInfo && playerInfo == currentMutantInfo) ChangeMutant(nullptr);
}
