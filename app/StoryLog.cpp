// The runner's story lines.
#include "app/StoryLog.h"

#include <string>

#include "engine/core/EnumInfo.h"
#include "engine/gui/GuiText.h"
#include "game/DialogSystem.h"
#include "game/EndOfLevelController.h"
#include "game/KVDialogSystem.h"
#include "hud/HUD.h"
#include "menus/MenuManager.h"
#include "player/CameraController.h"

namespace {

// Set by the living Follow; while it is null both printers return without writing.
std::FILE* Out = nullptr;

// The local player whose HUD holds the box, or -1 for a box of its own (a cutscene's).
int PlayerOf(const DialogSystem& box) {
    // The box is matched by the address of the HUD above it, so the index returned is that HUD's
    // place in playerHUDs. Without a HUD or a camera controller the line counts as a scene's.
    const HUD* hud = box.GetComponentInParent<HUD>();
    const CameraController* cameras = CameraController::instance();
    if (!hud || !cameras) return -1;
    for (std::size_t i = 0; i < cameras->playerHUDs.size(); ++i)
        if (cameras->playerHUDs[i].get() == hud) return static_cast<int>(i);
    return -1;
}

std::string Speaker(const DialogSystem& box) {
    // Only a KVDialogSystem knows who is speaking; a line from another kind of box is printed with
    // the speaker "None".
    const auto* speaking = dynamic_cast<const KVDialogSystem*>(&box);
    return speaking ? Engine::EnumToString(speaking->currentCharacter()) : std::string("None");
}

void PrintLine(const DialogSystem& box, const std::string& line) {
    if (!Out) return;
    const int player = PlayerOf(box);
    const std::string who = player >= 0 ? "player " + std::to_string(player) : std::string("scene");
    std::fprintf(Out, "story: %s line %s: %s\n", who.c_str(), Speaker(box).c_str(),
                 Engine::StripGuiTextTags(line).c_str());
}

void PrintScreen(const EndOfLevelController& screen, const EndOfLevelController::Shown& shown) {
    if (!Out) return;
    const MenuManager* manager = screen.GetComponentInParent<MenuManager>();
    std::fprintf(Out,
                 "story: player %d end of level %s: time %s, kills %d/%d, items %d/%d, secrets %d/%d, rank %d of %zu\n",
                 manager ? manager->playerIndex() : 0,
                 shown.level.empty() ? "none" : shown.level.c_str(), shown.time.c_str(), shown.kills, shown.enemies,
                 shown.items, shown.itemsTotal, shown.secrets, shown.secretsTotal, shown.rank,
                 screen.ratingIcons.size());
}

// What one Follow replaced and must put back. There is a single such slot, so one Follow has to
// end before the next begins.
struct Previous {
    std::FILE* out = nullptr;
    decltype(DialogSystem::lineShown) line;
    decltype(EndOfLevelController::screenShown) screen;
};
Previous& Saved() {
    static Previous previous;
    return previous;
}

}  // namespace

namespace StoryLog {

Follow::Follow(std::FILE* out) {
    // The old stream and listeners are kept before the assignments below overwrite them; in the
    // other order the destructor would restore this class's own printers.
    Saved() = {Out, DialogSystem::lineShown, EndOfLevelController::screenShown};
    Out = out;
    DialogSystem::lineShown = PrintLine;
    EndOfLevelController::screenShown = PrintScreen;
}

Follow::~Follow() {
    Out = Saved().out;
    // Moving leaves the slot without usable listeners, which is fine because the next Follow fills
    // all three fields again.
    DialogSystem::lineShown = std::move(Saved().line);
    EndOfLevelController::screenShown = std::move(Saved().screen);
}

}  // namespace StoryLog
