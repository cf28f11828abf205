// The title as the game's objects show it.
#include "app/TitleReport.h"

#include <string>
#include <vector>

#include "audio/AudioChannel.h"
#include "audio/SoundController.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/gui/GuiText.h"
#include "engine/platform/Device.h"
#include "game/MusicManager.h"
#include "hud/Language.h"
#include "menus/Menu.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/TitleMenu.h"
#include "services/GooglePlayStarter.h"

namespace {

// A menu as its title key names it (the language sheets translate keys on screen).
std::string MenuTitle(const Menu& menu) {
    // A menu without a heading key is named by its scene object, so a list entry does not come out
    // blank for want of a key.
    return menu.menuName.empty() ? menu.sceneObject()->name() : menu.menuName;
}

void PrintMenus(std::FILE* out) {
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    if (!factory) {
        std::fprintf(out, "title: no menu manager factory, so no player has menus\n");
        return;
    }
    std::fprintf(out, "title: %d local player%s with menus\n", factory->Count(), factory->Count() == 1 ? "" : "s");
    factory->ForEachMenuManager([out](MenuManager& manager) {
        // Null when the player has no menu on screen; the line then reads "sees no menu", but the
        // menus the player holds are still listed.
        const Menu* shown = manager.currentMenu();
        std::string held;
        // The true argument takes in inactive menus, so the list covers those that are not on
        // screen now.
        for (const Menu* menu : manager.GetComponentsInChildren<Menu>(true))
            held += (held.empty() ? "" : ", ") + MenuTitle(*menu);
        // Player indices start at 0 and are printed from 1: index 0 becomes "player 1", the name
        // the first-line report uses too.
        std::fprintf(out, "title: player %d sees %s%s; its menus: %s\n", manager.playerIndex() + 1,
                     shown ? "the menu " : "no menu", shown ? MenuTitle(*shown).c_str() : "",
                     held.empty() ? "none" : held.c_str());
    });
}

// The title's first line in the current language: the first text element with something to show, in the order the
// title made them; with none, through the language store, the heading key of the menu player 1 sees, else of the
// first menu player 1 holds.
void PrintFirstLine(std::FILE* out) {
    // The search stops at the first element whose text is not empty; the object's name is printed
    // beside it so a reader can tell where the text came from.
    for (const Engine::GuiText* text : Engine::FindObjectsOfType<Engine::GuiText>())
        if (!text->text().empty()) {
            std::fprintf(out, "title: first line: %s (text on %s)\n", text->text().c_str(),
                         text->sceneObject()->name().c_str());
            return;
        }
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    const MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
    const Menu* menu = manager ? manager->currentMenu() : nullptr;
    // Held menus are looked through only when no menu is shown. A shown menu without a heading is
    // not replaced by a held one and ends in the "none" line below.
    if (!menu && manager)
        for (const Menu* held : manager->GetComponentsInChildren<Menu>(true))
            if (!held->menuName.empty()) {
                menu = held;
                break;
            }
    if (!menu || menu->menuName.empty()) {
        std::fprintf(out, "title: first line: none: no text on screen and no menu heading\n");
        return;
    }
    // A menu found here came from the manager, so the manager is not null when the last argument
    // compares the two. The key is printed beside its translation.
    std::fprintf(out, "title: first line: %s (the heading %s of %s)\n", Language::Get(menu->menuName).c_str(),
                 menu->menuName.c_str(),
                 menu == manager->currentMenu() ? "the menu player 1 sees" : "player 1's first menu");
}

// Follows the music id to its channel, source and clip. A missing link gives null for the rest of
// the chain, so one test below covers a negative id, a lost channel and an empty source.
void PrintMusic(std::FILE* out) {
    const MusicManager* music = MusicManager::instance();
    if (!music) {
        std::fprintf(out, "title: no music manager, so no music\n");
        return;
    }
    const int id = music->musicId();
    const AudioChannelPtr channel = id >= 0 ? SoundController::GetAudioChannel(id) : nullptr;
    const Engine::AudioSource* source = channel ? channel->m_source.get() : nullptr;
    const Engine::AudioClip* clip = source ? source->clip.get() : nullptr;
    // A clip can only have come from a source, so once the first test passes the source may be
    // used. A clip that is loaded but not playing counts as no music.
    if (!clip || !source->isPlaying()) {
        std::fprintf(out, "title: no music plays (music id %d)\n", music->musicId());
        return;
    }
    std::fprintf(out, "title: music %s plays%s at volume %.2f (music id %d)\n", clip->name().c_str(),
                 source->loop ? " in a loop" : "", static_cast<double>(source->volume()), music->musicId());
}

}  // namespace

bool TitleReport::Print(std::FILE* out) {
    const std::string scene = Engine::SceneManager::GetActiveScene().name();
    // Asked before instance() is used, so a scene without the title ends in one line that names it
    // and a false result.
    if (!TitleMenu::hasInstance()) {
        std::fprintf(out, "title: not up: scene %s holds no title menu\n", scene.c_str());
        return false;
    }
    const TitleMenu* title = TitleMenu::instance();
    std::fprintf(out, "title: scene %s, the title menu up%s\n", scene.c_str(),
                 title->isPlayingElevatorAnimation() ? ", the walk into the elevator playing" : "");
    PrintFirstLine(out);
    PrintMenus(out);
    PrintMusic(out);
    return true;
}

// Looks for the start-up scene's GooglePlayStarter: once that object is gone, the game has moved
// on and there is no wait to report.
bool TitleReport::PrintStartUpWait(std::FILE* out) {
    const GooglePlayStarter* starter = Engine::FindObjectOfType<GooglePlayStarter>();
    if (!starter) {
        std::fprintf(out, "boot: the start-up scene is gone: it did not wait for the expansion content\n");
        return false;
    }
    const Engine::GuiText* message = starter->_errorMessage.get();
    // A message object with empty text counts as not shown, so the line then reads "its message:
    // none".
    const bool shown = message && !message->text().empty();
    std::fprintf(out, "boot: scene %s waits for the expansion content (%s); its message: %s\n",
                 Engine::SceneManager::GetActiveScene().name().c_str(),
                 Engine::ExpansionContent::mounted() ? "mounted" : "not installed",
                 shown ? message->text().c_str() : "none");
    // The line above is printed either way, but true needs both halves: a message with text, and
    // content that is not mounted. A wait that has not yet put up its message gives false.
    return shown && !Engine::ExpansionContent::mounted();
}
