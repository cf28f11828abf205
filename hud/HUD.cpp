// The HUD: the frags-to-win message, centre and generic messages, combo and multi-kill texts, the hit marker and
// the score overlay of networked matches.
#include "hud/HUD.h"

#include <algorithm>
#include <string_view>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/core/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/KVDialogSystem.h"
#include "game/ScoreController.h"
#include "hud/Language.h"
#include "input/Gamepad.h"
#include "input/TouchScreenInput.h"
#include "menus/Menu.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/Player.h"
#include "player/PlayerManager.h"

namespace {

std::string ReplacePlaceholder(std::string text, std::string_view placeholder, const std::string& value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

}  // namespace

const Engine::TypeInfo& HUD::Type() {
    static const auto info =
        Engine::TypeInfo::Define<HUD, Engine::Behaviour>("HUD")
            .Field("playerIndex", &HUD::playerIndex)
            .Field("dialogSystem", &HUD::dialogSystem)
            .Field("touchScreenInput", &HUD::touchScreenInput);
    return info;
}

void HUD::Awake() {
    if (!touchScreenInput) touchScreenInput = GetComponentInChildren<TouchScreenInput>(true);
    // The first player's HUD stands at the world's origin, inside the level: the boxes of its touch controls, on
    // the "UI" layer, are there for the HUD camera's rays only, so that layer touches nothing (no pushes, no
    // trigger pairs). Queries still see it by their masks.
    if (const int ui = Engine::Layers::NameToLayer("UI"); ui >= 0)
        for (int layer = 0; layer < 32; ++layer) Engine::Physics::IgnoreLayerCollision(ui, layer);
}

// Also at start, so the touch controls read the right player from their first frame.
void HUD::Start() { PassPlayerIndexToTouchControls(); }

void HUD::PassPlayerIndexToTouchControls() const {
    if (TouchScreenInput* touch = touchScreenInput.get()) touch->playerIndex = playerIndex;
}

void HUD::DisplayFragsToWinText(int frags) {
    _fragsToWinText =
        ReplacePlaceholder(Language::Get("UI_MULTIPLAYER_FIRST_TO_X_WINS"), "{0}", std::to_string(frags));
    _fragsToWinTimeLeft = FragsToWinBlinks * FragsToWinBlinkSeconds;
}

void HUD::ShowCenterMessage(std::string message, float time, Engine::Color colour) {
    _centerMessage = std::move(message);
    _centerColour = colour;
    _centerTimeLeft = time;
}

void HUD::ShowGenericMessage(std::string message, std::vector<Engine::Ref<Engine::SceneObject>> iconTemplates) {
    if (message.find("RGBA(") == std::string::npos) message = "RGBA(1.000, 0.922, 0.016, 1.000)" + message;
    _genericMessages.push_back({std::move(message), std::move(iconTemplates), GenericMessageSeconds});
}

void HUD::DisplayFragsLeftText(int left) {
    _fragsLeftText =
        std::to_string(left) + " " + Language::Get(left < 2 ? "UI_MULTIPLAYER_FRAG_LEFT" : "UI_MULTIPLAYER_FRAGS_LEFT");
    _fragsLeftTimeLeft = FragsLeftSeconds;
}

Player* HUD::player() const {
    PlayerManager* players = PlayerManager::instance();
    return players ? players->GetLocalPlayer(playerIndex) : nullptr;
}

MenuManager* HUD::ScoreOverlayMenus() const {
    const GameSession* session = GameSession::instance();
    if (!session || session->gameMode != GameSession::GameMode::Multiplayer) return nullptr;
    const GameController* match = GameController::instance();
    if (!match || match->state() != GameController::State::Playing) return nullptr;
    const Player* own = player();
    if (!own || (own->actorHealth && own->actorHealth->isDead)) return nullptr;
    MenuManagerFactory* factory = MenuManagerFactory::instance();
    return factory ? factory->GetMenuManager(playerIndex) : nullptr;
}

void HUD::ShowScore() {
    MenuManager* menus = ScoreOverlayMenus();
    if (!menus || menus->isOpen() || !menus->scoreMenu) return;
    using Option = MenuManager::MenuChangeOption;
    menus->Show(menus->scoreMenu.get(), {Option::DoNotFadeInBlur, Option::DoNotBringInLogo});
}

void HUD::HideScore() {
    MenuManager* menus = ScoreOverlayMenus();
    if (menus && menus->isOpen() && menus->currentMenu() == menus->scoreMenu.get()) menus->Hide({});
}

void HUD::UpdateScoreOverlay() {
    // Outside a networked match in play, with the player alive, showing and hiding the scores do nothing.
    if (!ScoreOverlayMenus()) return;
    if (Gamepad::IsGamepadAvailable(playerIndex)) {
        if (Gamepad::GetButtonDown(Gamepad::Button::Triangle, playerIndex)) ShowScore();
        if (Gamepad::GetButtonUp(Gamepad::Button::Triangle, playerIndex)) HideScore();
    } else if (playerIndex != 0 || Engine::Input::cursorLockState() != Engine::CursorLockMode::Locked) {
        // The touch score tab decides every frame: held shows the scores, let go hides them.
        const TouchScreenInput* touch = touchScreenInput.get();
        if (touch && touch->scoreTabPressed()) ShowScore();
        else HideScore();
    } else {
        if (Engine::Input::GetKeyDown(Engine::KeyCode::Tab)) ShowScore();
        if (Engine::Input::GetKeyUp(Engine::KeyCode::Tab)) HideScore();
    }
}

void HUD::Update() {
    PassPlayerIndexToTouchControls();
    UpdateScoreOverlay();
    const float delta = Engine::Time::deltaTime();
    auto countDown = [delta](float& timeLeft, std::string& text) {
        if (timeLeft <= 0) return;
        timeLeft -= delta;
        if (timeLeft <= 0) text.clear();
    };
    countDown(_fragsToWinTimeLeft, _fragsToWinText);
    countDown(_centerTimeLeft, _centerMessage);
    countDown(_fragsLeftTimeLeft, _fragsLeftText);
    countDown(_comboTimeLeft, _comboText);
    countDown(_multiKillTimeLeft, _multiKillText);
    if (_multiKillText.empty()) _multiKillKey.clear();
    if (_hitMarkerTimeLeft > 0) _hitMarkerTimeLeft = std::max(0.0f, _hitMarkerTimeLeft - delta);
    for (GenericMessage& line : _genericMessages) line.timeLeft -= delta;
    std::erase_if(_genericMessages, [](const GenericMessage& line) { return line.timeLeft <= 0; });
}

void HUD::DisplayComboText(std::string text, float intensity) {
    const ScoreController* scores = ScoreController::instance();
    _comboText = std::move(text);
    _comboIntensity = intensity;
    _comboTimeLeft = scores ? scores->comboKillTime : DefaultComboSeconds;
}

void HUD::DisplayMultiKillText(const std::string& key, float intensity, bool priority) {
    if (!priority && _multiKillHasPriority && _multiKillTimeLeft > 0) return;
    _multiKillKey = key;
    _multiKillText = Language::Get(key);
    _multiKillIntensity = intensity;
    _multiKillTimeLeft = MultiKillDisplaySeconds;
    _multiKillHasPriority = priority;
}

void HUD::NotifyHit(const Actor* actor) {
    // The own player hurting itself (its own rocket, say) is no hit to show.
    const Player* hurt = actor ? actor->GetComponent<Player>() : nullptr;
    if (hurt && hurt->playerHUD.get() == this) return;
    _hitMarkerTimeLeft = HitMarkerSeconds;
}
