// The end-of-level screen: its texts, the rank, the bring-ins of the icon and the continue button, and the service
// kit's milestones.
#include "game/EndOfLevelController.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiText.h"
#include "framework/DebugUtils.h"
#include "game/GameSession.h"
#include "game/LevelManager.h"
#include "game/LevelMetadata.h"
#include "game/ScoreController.h"
#include "game/SecretDoor.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuManager.h"
#include "player/PlayerManager.h"
#include "services/Orvane.h"

namespace {
constexpr float RankSoundDelaySeconds = 0.45f;
constexpr int DebugLevelSeconds = 2 * 60 + 3;  // the time shown for a level without a score controller

// A text reference left unset is skipped, so a screen lacking some of its texts still fills the
// others.
void SetText(Engine::GuiText* text, const std::string& value) {
    if (text) text->Text(value);
}
}  // namespace

const Engine::TypeInfo& EndOfLevelController::CountAndTotalText::Type() {
    using C = EndOfLevelController::CountAndTotalText;
    static const auto info = Engine::TypeInfo::Define<C>("EndOfLevelController::CountAndTotalText")
                                 .Field("count", &C::count)
                                 .Field("total", &C::total);
    return info;
}

// With 12 of 40 the count text reads "12" and the total text "/40": the slash belongs to the
// total, so the two can be placed and styled apart.
void EndOfLevelController::CountAndTotalText::SetCountAndTotal(int countNumber, int totalNumber) {
    SetText(count.get(), std::to_string(countNumber));
    SetText(total.get(), std::string("/").append(std::to_string(totalNumber)));
}

const Engine::TypeInfo& EndOfLevelController::Type() {
    using E = EndOfLevelController;
    static const auto info = Engine::TypeInfo::Define<E, Engine::Behaviour>("EndOfLevelController")
        .Field("_endOfLevelMenu", &E::_endOfLevelMenu)
        .Field("_continueButton", &E::_continueButton)
        .Field("_loadingElement", &E::_loadingElement)
        .Field("dismissEndLevelScreenMark", &E::dismissEndLevelScreenMark)
        .Field("enemiesKilled", &E::enemiesKilled)
        .Field("itemsPickedUp", &E::itemsPickedUp)
        .Field("secretsFound", &E::secretsFound)
        .Field("maxComboCount", &E::maxComboCount)
        .Field("_levelTime", &E::_levelTime)
        .Field("ratingIcons", &E::ratingIcons)
        .Field("_rankSound", &E::_rankSound)
        .Field("_lowestRatio", &E::_lowestRatio)
        .Field("_debugRatio", &E::_debugRatio)
        .Message("ContinuePressed", &E::ContinuePressed);
    return info;
}

int EndOfLevelController::ChooseRankIcon(float ratio, int iconCount, float lowestRatio) {
    // Without icons there is nothing to index, and -1 tells ShowEndOfLevelScreen to bring none in.
    if (iconCount <= 0) return -1;
    // The thresholds fall in equal steps, and the first one the ratio reaches wins. With five
    // icons and a lowest ratio of 0.7 they are 1.0, 0.9, 0.8 and 0.7 for icons 0 to 3, so 0.85
    // earns icon 2 and 0.65 falls through to icon 4. A single icon skips the loop and is index 0.
    for (int i = 0; i <= iconCount - 2; ++i) {
        // With two icons this is 0/0: an undefined threshold no ratio reaches.
        const float threshold = 1.0f - static_cast<float>(i) * (1.0f - lowestRatio) / static_cast<float>(iconCount - 2);
        if (ratio >= threshold) return i;
    }
    return iconCount - 1;
}

std::string EndOfLevelController::FormatLevelTime(float seconds) {
    // The fraction is cut off, not rounded. Negative, infinite and undefined times read 0:00, and
    // the finite check comes before the cast because converting such a float to int is undefined.
    const int whole = std::isfinite(seconds) && seconds > 0 ? static_cast<int>(seconds) : 0;
    char text[32];
    // Minutes are not split into hours: 3725 seconds reads 62:05.
    std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}

// The manager the menu itself names comes first; the search through the parents serves a menu that
// is unset or names none. Null when neither finds one, so callers check.
MenuManager* EndOfLevelController::owner() const {
    const Menu* menu = _endOfLevelMenu.get();
    MenuManager* manager = menu ? menu->menuManager.get() : nullptr;
    return manager ? manager : GetComponentInParent<MenuManager>();
}

bool EndOfLevelController::isShowingEndOfLevelScreen() const {
    const MenuManager* manager = owner();
    const Menu* menu = _endOfLevelMenu.get();
    // `_continueAsked` ends the results phase as soon as the button is asked for, although the
    // menu stays up and the button itself appears only after the loading element has left.
    return manager && menu && manager->currentMenu() == menu && !_continueAsked;
}

// Fills the texts and `_lastShown`, and returns the ratio ChooseRankIcon turns into an icon. The
// level name, ratio and rank in `_lastShown` are left for the caller to add.
float EndOfLevelController::UpdateTexts() {
    // Cleared first so that the early return below cannot leave the counts of an earlier screen
    // behind.
    _lastShown = {};
    const ScoreController* scores = ScoreController::instance();
    // Without scores only the time text is written, as 2:03, and the count texts keep what they
    // held.
    if (!scores) {
        _lastShown.time = FormatLevelTime(DebugLevelSeconds);
        SetText(_levelTime.get(), _lastShown.time);
        return _debugRatio;
    }
    const MenuManager* manager = owner();
    const PlayerManager* players = PlayerManager::instance();
    const int playerIndex = manager ? manager->playerIndex() : 0;
    const auto info = players ? players->GetLocalPlayerInfo(playerIndex) : nullptr;
    // A player the score controller does not know scored nothing.
    const auto score = info ? scores->GetScore(info) : nullptr;
    const int kills = score ? score->enemiesKilled : 0;
    const int items = score ? score->itemsFound : 0;
    const int combo = score ? score->maxCombo : 0;

    // Secrets are counted from the doors standing open in the scene, so every local player's
    // screen shows the same number, unlike the kills and items.
    int openedSecrets = 0;
    for (const SecretDoor* door : Engine::FindObjectsOfType<SecretDoor>())
        if (door->opened()) ++openedSecrets;
    const LevelManager* level = LevelManager::instance();
    const int enemies = level ? level->enemiesInLevel : 0;
    const int itemsTotal = level ? level->itemsInLevel : 0;
    const int secrets = level ? level->secretsInLevel : 0;

    enemiesKilled.SetCountAndTotal(kills, enemies);
    itemsPickedUp.SetCountAndTotal(items, itemsTotal);
    secretsFound.SetCountAndTotal(openedSecrets, secrets);
    SetText(maxComboCount.get(), std::to_string(combo) + "x");
    _lastShown.time = FormatLevelTime(level ? level->GameTimeSinceLevelStart() : 0);
    SetText(_levelTime.get(), _lastShown.time);

    const GameSession* session = GameSession::instance();
    const int localPlayers = session ? session->numLocalPlayers : 1;
    _lastShown.kills = kills;
    _lastShown.enemies = enemies;
    _lastShown.items = items;
    _lastShown.itemsTotal = itemsTotal;
    _lastShown.secrets = openedSecrets;
    _lastShown.secretsTotal = secrets;
    // Each local player's kill counts once per player, so together they reach the top rank with the whole level.
    const int numerator = openedSecrets + localPlayers * kills;
    const int denominator = enemies + secrets;
    // Both sides are cast, since integer division would cut every ratio below 1 to 0. A level with
    // neither enemies nor secrets divides by zero in floating point: 0/0 compares false with every
    // threshold and takes the last icon.
    return static_cast<float>(numerator) / static_cast<float>(denominator);
}

// The names are compared whole, so any other level, or the empty name used when the metadata knows
// no current level, reports nothing.
void EndOfLevelController::OrvaneEvents(std::string_view currentLevelName) {
    if (currentLevelName == "E1M0") Orvane::LogEvent("onboarding.complete", 0, 0, 0, "", "", "");
    else if (currentLevelName == "E1M1") Orvane::RequestReview();
    else if (currentLevelName == "E1M2") Orvane::LogEvent("game.milestone", 1, 0, 0, "", "", "");
    else if (currentLevelName == "E1M5") Orvane::LogEvent("game.milestone", 2, 0, 0, "", "", "");
    else if (currentLevelName == "E1M8") Orvane::LogEvent("game.milestone", 3, 0, 0, "", "", "");
}

// Works out the results, puts every element in its starting position and only then shows the menu.
// `onFinish` is handed on to the icon's bring-in, or run directly where no icon or no manager can
// take it: DisplayScoresRoutine counts these calls and waits until each manager has made its own.
void EndOfLevelController::ShowEndOfLevelScreen(Action onFinish) {
    const LevelMetadata* metadata = LevelMetadata::instance();
    const auto current = metadata ? metadata->currentLevelDetails() : nullptr;
    OrvaneEvents(current ? current->sceneName : std::string());

    const float ratio = UpdateTexts();
    const int rank = ChooseRankIcon(ratio, static_cast<int>(ratingIcons.size()), _lowestRatio);
    // Set after UpdateTexts, which starts by clearing the whole record.
    _lastShown.level = current ? current->sceneName : std::string();
    _lastShown.ratio = ratio;
    _lastShown.rank = rank;
    if (screenShown) screenShown(*this, _lastShown);

    for (const auto& icon : ratingIcons)
        if (MenuElement* each = icon.get()) each->DismissImmediate();
    // The button is disabled, dismissed and its object switched off, so it cannot be pressed while
    // the next level loads; ShowContinueButton undoes the first and last of these before bringing
    // it in.
    if (MenuElement* button = _continueButton.get()) {
        button->elementEnabled(false);
        button->DismissImmediate();
        button->sceneObject()->SetActive(false);
    }
    // An action kept from an earlier screen would make isShowingContinueButton true and could be
    // run by a press meant for this one.
    _onContinueAction = nullptr;
    _continueAsked = false;
    if (MenuElementBase* loading = _loadingElement.get()) {
        loading->elementEnabled(true);
        loading->BringInImmediate();
    }

    MenuManager* manager = owner();
    if (!manager) {
        // A screen that cannot be shown must not hold the match up.
        DebugUtils::LogError("The end-of-level screen has no menu manager");
        if (onFinish) onFinish();
        return;
    }
    // The callback below runs later, when the controller or the icon may be gone, so it holds
    // references it can test instead of raw pointers.
    const Engine::Ref<EndOfLevelController> self(this);
    const Engine::Ref<MenuElement> icon(rank >= 0 ? ratingIcons[rank].get() : nullptr);
    // Set before Show so that it is in place by the time the menu has come in.
    manager->menuBroughtInTempAction = [self, icon, onFinish = std::move(onFinish)] {
        EndOfLevelController* controller = self.get();
        MenuElement* chosen = icon.get();
        // Icons first shown with the menu woke with it: they leave again before the earned one comes in.
        if (controller)
            for (const auto& each : controller->ratingIcons)
                if (MenuElement* other = each.get(); other && other != chosen) other->DismissImmediate();
        if (!controller || !chosen) {
            // No icon to bring in: the screen is up, and that is what the match waits for.
            if (onFinish) onFinish();
            return;
        }
        chosen->BringIn(onFinish);
        if (Engine::AudioSource* sound = controller->_rankSound.get())
            DebugUtils::LogDebug("bringing in rank sound ", sound->sceneObject()->name());
        // The wait starts together with the icon's bring-in, not at its end, so the sound falls
        // 0.45 seconds into it.
        controller->StartCoroutine(controller->PlayRankSoundAfter(RankSoundDelaySeconds));
    };
    manager->Show(_endOfLevelMenu.get(), {});
}

Engine::Enumerator EndOfLevelController::PlayRankSoundAfter(float seconds) {
    co_yield Engine::WaitForSeconds(seconds);
    // Looked up after the wait, because the source may have gone in the meantime.
    if (Engine::AudioSource* sound = _rankSound.get()) sound->Play();
}

void EndOfLevelController::ShowContinueButton(Action onContinue) {
    _continueAsked = true;
    const Engine::Ref<EndOfLevelController> self(this);
    // Runs once the loading element has been dismissed, or at once when there is none. Until then
    // `_onContinueAction` stays empty, so isShowingContinueButton turns true only when the button
    // is really offered.
    auto offer = [self, onContinue = std::move(onContinue)] {
        EndOfLevelController* controller = self.get();
        if (!controller) return;
        // Once out, the loading element leaves the menu too: the menu's own dismissal would play its fade again
        // from full, over the continue button, as the screen goes.
        if (MenuElementBase* loading = controller->_loadingElement.get()) loading->elementEnabled(false);
        controller->_onContinueAction = onContinue;
        MenuElement* button = controller->_continueButton.get();
        if (!button) return;
        button->elementEnabled(true);
        // The object was switched off by ShowEndOfLevelScreen and has to be active again before
        // its bring-in can play.
        button->sceneObject()->SetActive(true);
        button->BringIn({});
        if (Menu* menu = controller->_endOfLevelMenu.get()) menu->selectedItem(button);
    };
    if (MenuElementBase* loading = _loadingElement.get()) loading->Dismiss(std::move(offer));
    else offer();
}

void EndOfLevelController::ContinuePressed() {
    // The action is taken out before it runs, so a second press finds nothing to call and one
    // player cannot be counted twice in StartingRoutine. The screen is asked to hide either way.
    if (Action action = std::exchange(_onContinueAction, nullptr)) action();
    HideDialog();
}

void EndOfLevelController::HideDialog() {
    const Menu* menu = _endOfLevelMenu.get();
    // A menu still moving in or out is left alone, so a press during that time runs its action
    // without hiding the menu here.
    if (menu && menu->isTransitioning()) return;
    if (MenuManager* manager = owner()) manager->Hide({});
}
