// PlayerInventory: a player's selectable weapons, in selection order, which of them are unlocked and their ammunition.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "framework/GameTimer.h"
#include "framework/SaveGame.h"

class Weapon;

namespace Engine {
class TypeInfo;
}

// A weapon's index is the position of the first selectable weapon with the same object name, so a held copy and its
// template share one entry; a weapon that is absent or not in the list counts as index 0. The list is set to weapon
// templates; when the inventory wakes it replaces each template by this player's own inactive copy of it (under a
// child "SelectableWeapons"), so every player keeps its own state of the same templates. Each entry's unlocked flag
// and count live on that copy (`isHeld`, `ammoCount`, starting from the template's values), which the saved games
// and the level hand-over read; everything else goes through this component.
class PlayerInventory : public Engine::Behaviour {
public:
    // Set in the scene; an entry may be null once its weapon is gone.
    std::vector<Engine::Ref<Weapon>> selectableWeapons;

    // The index of the first selectable weapon named as the given one; 0 when it is null or no name matches.
    int GetWeaponIndex(const Weapon* weapon) const;
    // None outside 0 .. N - 1.
    Weapon* GetWeaponFromIndex(int index) const;
    // The first selectable weapon named as the given one; none when it is null or no name matches.
    Weapon* FindWeapon(const Weapon* weapon) const;
    bool IsWeaponAvailable(const Weapon* weapon) const;
    bool IsWeaponAvailable(int index) const;  // false outside 0 .. N - 1
    int GetAmmoCount(const Weapon* weapon) const;
    void SetAmmoCount(const Weapon* weapon, int ammo);  // not clamped
    // count = min(adjustedMaxAmmo, count + ammo); a negative gift takes nothing away.
    void GiveAmmo(const Weapon* weapon, int ammo);
    void UnlockWeapon(const Weapon* weapon);
    // Every weapon locked with no ammunition.
    void Reset();
    // From the last index down to 1 the first unlocked weapon with ammunition; else the weapon at 0.
    Weapon* GetBestWeapon() const;
    // From the selected weapon, stepping by direction with wrap-around, the first unlocked weapon with ammunition;
    // the selected weapon when none qualifies.
    Weapon* GetNextWeapon(int direction = 1) const;
    Weapon* GetPreviousWeapon() const { return GetNextWeapon(-1); }
    // The weapon the next/previous search starts from: the override when set, else the weapon holder's selected one
    // (the one it switches to, or the held one), else the player's equipped one.
    Weapon* selectedWeapon() const;
    Engine::Ref<Weapon> selectedWeaponOverride;

    void PopulateSaveData(SaveGame::PlayerSave& playerSave) const;
    // Entry i to weapon i; entries beyond the list are ignored.
    void LoadFromSaveData(const SaveGame::PlayerSave& playerSave);

    static const Engine::TypeInfo& Type();

protected:
    // Makes this player's own copies of the listed templates.
    void Awake() override;
    // Refills each unlocked rechargeable weapon one unit per its rechargeAmmoRate seconds, never while the held one
    // fires with ammunition left; only for a living player this peer owns.
    void Update() override;

private:
    Weapon* Entry(const Weapon* weapon) const;
    bool IsUsable(int index) const;

    std::vector<std::optional<Framework::GameTimer>> _weaponRechargeTimers;  // made on first need
};
