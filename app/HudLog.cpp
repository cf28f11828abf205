// The runner's HUD lines.
#include "app/HudLog.h"

#include <algorithm>
#include <string>

#include "engine/core/Ref.h"
#include "engine/gui/GuiText.h"
#include "hud/HUD.h"
#include "player/CameraController.h"

namespace {

// Follows the local player's HUD by comparing its texts with copies kept from the previous call.
// Frame takes the first HUD of the camera controller, reports each text that differs and walks the
// feed lines added since, counting kills among them. KillsReachedFeed later compares that count
// with the kills the caller counted. The copies live in one static Seen that Reset replaces.
struct Seen {
    Engine::Ref<HUD> hud;
    int messagesShown = 0;
    std::string health, ammo, centre;
    int killLines = 0;
};

Seen& State() {
    static Seen seen;
    return seen;
}

// Held outside Seen so that Reset leaves it alone.
bool& Shown() {
    static bool shown = false;
    return shown;
}

// A line as shown: no colour tags, its own line breaks as " / ".
std::string Readable(const std::string& text) {
    std::string plain = Engine::StripGuiTextTags(HUD::RemoveColourTags(text));
    std::string out;
    for (const char c : plain) {
        if (c == '\n') out += " / ";
        else out += c;
    }
    return out;
}

void Print(std::FILE* out, const std::string& line) {
    if (out) std::fprintf(out, "%s\n", line.c_str());
}

// Looks for raw markup, so it must get the message before Readable strips the tags.
bool IsKillLine(const std::string& message) { return message.find(" [ICON] RGBA(") != std::string::npos; }

}  // namespace

namespace HudLog {

void Frame(std::FILE* out) {
    Seen& seen = State();
    // Dropping the output instead of returning keeps the kill count right while the lines are
    // hidden.
    if (!Shown()) out = nullptr;
    const CameraController* cameras = CameraController::instance();
    HUD* hud = cameras && !cameras->playerHUDs.empty() ? cameras->playerHUDs.front().get() : nullptr;
    if (!hud) return;
    if (hud != seen.hud.get()) {
        // A new level's HUD: everything on it is new.
        seen.hud = hud;
        // The kill count is not cleared here, so it runs on across levels until Reset.
        seen.messagesShown = 0;
        seen.health = seen.ammo = seen.centre = "";
    }
    if (hud->healthText() != seen.health) {
        seen.health = hud->healthText();
        Print(out, "hud: health " + seen.health);
    }
    if (hud->ammoText() != seen.ammo) {
        seen.ammo = hud->ammoText();
        Print(out, "hud: ammo " + seen.ammo);
    }
    // Compared after cleaning, so a change of colour tags alone prints nothing.
    if (const std::string centre = Readable(hud->centerMessage()); centre != seen.centre) {
        seen.centre = centre;
        if (centre.empty()) Print(out, "hud: centre cleared");
        else Print(out, "hud: centre \"" + centre + "\"");
    }
    const int shown = hud->genericMessagesShown();
    const auto& queue = hud->genericMessages();
    // With 5 seen, 8 shown and 4 queued, the last 3 entries are new. The cap covers lines that
    // have already left the queue: they are neither printed nor counted. A count that went down
    // gives a negative number, and the loop does not run.
    const int fresh = std::min(shown - seen.messagesShown, static_cast<int>(queue.size()));
    for (int i = static_cast<int>(queue.size()) - fresh; i < static_cast<int>(queue.size()); ++i) {
        const std::string& message = queue[static_cast<std::size_t>(i)].message;
        if (IsKillLine(message)) ++seen.killLines;
        Print(out, std::string("hud: feed \"").append(Readable(message)).append("\""));
    }
    seen.messagesShown = shown;
}

int killLinesSeen() { return State().killLines; }

bool KillsReachedFeed(int kills, std::string& reason) {
    // More kill lines than kills also passes; only missing ones fail.
    if (State().killLines >= kills) return true;
    reason = std::to_string(kills) + " kills were counted but the HUD's feed showed " +
             std::to_string(State().killLines) + " kill lines";
    return false;
}

void Show(bool shown) { Shown() = shown; }

void Reset() { State() = Seen{}; }

}  // namespace HudLog
