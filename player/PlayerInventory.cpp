// The inventory's registration, its look-up of weapons by name, ammunition, unlocking, weapon choice and saves.
#include "player/PlayerInventory.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "framework/GameTime.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/Player.h"
#include "player/PlayerWeapon.h"
#include "player/Weapon.h"

// Keeps one player's state of each weapon, held or not and its ammunition, on the weapon entries
// themselves. Awake must run before that state is written, since it swaps shared templates for
// this player's own copies. Callers pass whatever weapon object they have, and it is matched to an
// entry by object name; choice, saving and recharging work by position in the same list. Update
// then adds recharged rounds to held weapons over time.
const Engine::TypeInfo& PlayerInventory::Type() {
    static const auto info = Engine::TypeInfo::Define<PlayerInventory, Engine::Behaviour>("PlayerInventory")
                                 .Field("selectableWeapons", &PlayerInventory::selectableWeapons);
    return info;
}

// Null and an unmatched name both give 0, the same as a match on the first entry. Entry, and the
// ammo and unlock methods built on it, therefore act on the first weapon in those cases;
// FindWeapon returns null instead.
int PlayerInventory::GetWeaponIndex(const Weapon* weapon) const {
    if (!weapon) return 0;
    // By name: the equipped weapon may be another object than the inventory's own.
    const std::string& name = weapon->sceneObject()->name();
    for (std::size_t i = 0; i < selectableWeapons.size(); ++i) {
        const Weapon* candidate = selectableWeapons[i].get();
        if (candidate && candidate->sceneObject()->name() == name) return static_cast<int>(i);
    }
    return 0;
}

Weapon* PlayerInventory::GetWeaponFromIndex(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= selectableWeapons.size()) return nullptr;
    return selectableWeapons[static_cast<std::size_t>(index)].get();
}

Weapon* PlayerInventory::Entry(const Weapon* weapon) const { return GetWeaponFromIndex(GetWeaponIndex(weapon)); }

Weapon* PlayerInventory::FindWeapon(const Weapon* weapon) const {
    if (!weapon) return nullptr;
    const std::string& name = weapon->sceneObject()->name();
    for (const auto& entry : selectableWeapons)
        if (Weapon* candidate = entry.get(); candidate && candidate->sceneObject()->name() == name) return candidate;
    return nullptr;
}

void PlayerInventory::Awake() {
    Engine::SceneObject* holder = nullptr;
    for (auto& entry : selectableWeapons) {
        const Weapon* weapon = entry.get();
        // Entries that are not templates stay as they are, and only a template is replaced by a
        // copy.
        if (!weapon || !weapon->sceneObject()->isTemplate()) continue;
        if (!holder) {
            // Inactive, so the entries never wake or fire: they only hold this player's state of each weapon.
            holder = Engine::SceneObject::Create("SelectableWeapons");
            holder->SetActive(false);
            holder->transform()->SetParent(transform(), false);
        }
        Engine::SceneObject* copy = Engine::Instantiate(weapon->sceneObject(), holder->transform(), false);
        if (!copy) continue;
        // Look-ups compare names, so the copy must carry exactly the template's name to be found
        // from an equipped weapon.
        copy->name(weapon->sceneObject()->name());
        entry = copy->GetComponent<Weapon>();
    }
}

bool PlayerInventory::IsWeaponAvailable(const Weapon* weapon) const {
    const Weapon* entry = Entry(weapon);
    return entry && entry->isHeld;
}

bool PlayerInventory::IsWeaponAvailable(int index) const {
    const Weapon* entry = GetWeaponFromIndex(index);
    return entry && entry->isHeld;
}

int PlayerInventory::GetAmmoCount(const Weapon* weapon) const {
    const Weapon* entry = Entry(weapon);
    return entry ? entry->ammoCount : 0;
}

void PlayerInventory::SetAmmoCount(const Weapon* weapon, int ammo) {
    if (Weapon* entry = Entry(weapon)) entry->ammoCount = ammo;
}

void PlayerInventory::GiveAmmo(const Weapon* weapon, int ammo) {
    Weapon* entry = Entry(weapon);
    if (!entry) return;
    const int cap = entry->adjustedMaxAmmo();
    // Summed in 64 bits so a huge gift cannot overflow, and a negative gift counts as 0. With a
    // cap of 100, 90 plus 20 gives 100, while a count of 120 stays 120.
    const long long sum = static_cast<long long>(entry->ammoCount) + std::max(0, ammo);
    // A count already above the cap (a save, a cheat) is not cut down by a gift.
    entry->ammoCount = std::max(entry->ammoCount, static_cast<int>(std::min<long long>(cap, sum)));
}

void PlayerInventory::UnlockWeapon(const Weapon* weapon) {
    if (Weapon* entry = Entry(weapon)) entry->isHeld = true;
}

void PlayerInventory::Reset() {
    for (auto& ref : selectableWeapons) {
        if (Weapon* weapon = ref.get()) {
            weapon->isHeld = false;
            weapon->ammoCount = 0;
        }
    }
}

bool PlayerInventory::IsUsable(int index) const {
    const Weapon* weapon = GetWeaponFromIndex(index);
    return weapon && weapon->isHeld && weapon->ammoCount > 0;
}

// Searches from the end of the list, so later entries rank higher. Entry 0 is the fallback and is
// returned even when not held or out of ammunition; an empty list gives null.
Weapon* PlayerInventory::GetBestWeapon() const {
    for (int i = static_cast<int>(selectableWeapons.size()) - 1; i >= 1; --i)
        if (IsUsable(i)) return GetWeaponFromIndex(i);
    return GetWeaponFromIndex(0);
}

Weapon* PlayerInventory::selectedWeapon() const {
    if (Weapon* chosen = selectedWeaponOverride.get()) return chosen;
    // When a PlayerWeapon component exists its answer is final, even if null; the player's current
    // weapon is read only without one.
    if (const PlayerWeapon* holder = sceneObject()->GetComponent<PlayerWeapon>()) return holder->selectedWeapon();
    const Player* player = sceneObject()->GetComponent<Player>();
    return player ? player->currentWeapon.get() : nullptr;
}

Weapon* PlayerInventory::GetNextWeapon(int direction) const {
    Weapon* selected = selectedWeapon();
    const int count = static_cast<int>(selectableWeapons.size());
    int index = GetWeaponIndex(selected);
    // At most one pass over the list, so it ends when nothing is usable and the selected weapon is
    // returned unchanged.
    for (int step = 0; step < count; ++step) {
        // Wraps at both ends: with 4 weapons, index 3 and +1 gives 0, while index 0 and -1 gives
        // -1, which becomes 3.
        index = index + direction < count ? index + direction : 0;
        if (index < 0) index = count - 1;
        if (IsUsable(index)) return GetWeaponFromIndex(index);
    }
    return selected;
}

void PlayerInventory::PopulateSaveData(SaveGame::PlayerSave& playerSave) const {
    // Sized to the full list, so an empty slot still takes its place and the saved positions match
    // the entries.
    std::vector<SaveGame::InventorySave> details(selectableWeapons.size());
    for (std::size_t i = 0; i < selectableWeapons.size(); ++i) {
        if (const Weapon* weapon = selectableWeapons[i].get()) {
            details[i].available = weapon->isHeld;
            details[i].ammoCount = weapon->ammoCount;
        }
    }
    playerSave.inventoryDetails = std::move(details);
}

void PlayerInventory::LoadFromSaveData(const SaveGame::PlayerSave& playerSave) {
    // Saved entries are matched by position, not name, so reordering the weapon list would give
    // old saves' state to other weapons. When the lengths differ, entries beyond the shorter list
    // keep their present state.
    const std::size_t count = std::min(selectableWeapons.size(), playerSave.inventoryDetails.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (Weapon* weapon = selectableWeapons[i].get()) {
            weapon->isHeld = playerSave.inventoryDetails[i].available;
            weapon->ammoCount = playerSave.inventoryDetails[i].ammoCount;
        }
    }
}

void PlayerInventory::Update() {
    const Player* player = sceneObject()->GetComponent<Player>();
    if (!player) return;
    if (const Actor* actor = sceneObject()->GetComponent<Actor>(); actor && actor->isNetworkClone()) return;
    if (const ActorHealth* health = player->actorHealth.get(); health && (health->isDead || health->isDowned)) return;
    const Weapon* held = player->currentWeapon.get();
    // With nothing in hand, -1 equals no entry's index, so no recharge is held back by the
    // trigger.
    const int current = held ? GetWeaponIndex(held) : -1;
    const float deltaTime = GameTime::deltaTime();
    // Timers run parallel to the weapon list; resizing keeps those already running and adds empty
    // ones.
    _weaponRechargeTimers.resize(selectableWeapons.size());
    for (std::size_t i = 0; i < selectableWeapons.size(); ++i) {
        Weapon* weapon = selectableWeapons[i].get();
        if (!weapon || !weapon->hasRechargeableAmmo || !weapon->isHeld) continue;
        std::optional<Framework::GameTimer>& timer = _weaponRechargeTimers[i];
        // Created the first time the weapon is seen held, with the recharge rate read at that
        // moment.
        if (!timer) {
            timer.emplace(weapon->rechargeAmmoRate);
            timer->StartTimer();
        }
        timer->Update(deltaTime);
        // Firing the weapon in hand restarts its wait, so it regains nothing while the trigger is
        // down. At 0 rounds the timer runs on, so an empty weapon recharges even with the trigger
        // held.
        if (static_cast<int>(i) == current && held->isTriggerPulled && weapon->ammoCount > 0) timer->Reset();
        if (timer->hasFinished()) {
            // Adds one round up to the cap; the outer max leaves a count already above the cap
            // alone.
            weapon->ammoCount = std::max(weapon->ammoCount, std::min(weapon->adjustedMaxAmmo(), weapon->ammoCount + 1));
            timer->Reset();
        }
    }
}
