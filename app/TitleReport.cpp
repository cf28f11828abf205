// The title as the game's objects show it.
#include "app/TitleReport.h"

#include <string>
#include <vector>

#include "audio/AudioChannel.h"
#include "audio/SoundController.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "game/MusicManager.h"
#include "menus/Menu.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/TitleMenu.h"

namespace {

// A menu as its title key names it (the language sheets translate keys on screen).
std::string MenuTitle(const Menu& menu) { return menu.menuName.empty() ? menu.sceneObject()->name() : menu.menuName; }

void PrintMenus(std::FILE* out) {
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    if (!factory) {
        std::fprintf(out, "title: no menu manager factory, so no player has menus\n");
        return;
    }
    std::fprintf(out, "title: %d local player%s with menus\n", factory->Count(), factory->Count() == 1 ? "" : "s");
    factory->ForEachMenuManager([out](MenuManager& manager) {
        const Menu* shown = manager.currentMenu();
        std::string held;
        for (const Menu* menu : manager.GetComponentsInChildren<Menu>(true))
            held += (held.empty() ? "" : ", ") + MenuTitle(*menu);
        std::fprintf(out, "title: player %d sees %s%s; its menus: %s\n", manager.playerIndex() + 1,
                     shown ? "the menu " : "no menu", shown ? MenuTitle(*shown).c_str() : "",
                     held.empty() ? "none" : held.c_str());
    });
}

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
    if (!TitleMenu::hasInstance()) {
        std::fprintf(out, "title: not up: scene %s holds no title menu\n", scene.c_str());
        return false;
    }
    const TitleMenu* title = TitleMenu::instance();
    std::fprintf(out, "title: scene %s, the title menu up%s\n", scene.c_str(),
                 title->isPlayingElevatorAnimation() ? ", the walk into the elevator playing" : "");
    PrintMenus(out);
    PrintMusic(out);
    return true;
}
