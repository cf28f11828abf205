// The music cues: which sound event fires when, and with which id.
#include "game/MusicManager.h"

#include "audio/SoundController.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/TypeInfo.h"
#include "game/LevelManager.h"
#include "game/LevelMetadata.h"

// Turns each request into a named event, sent through one replaceable sink, and holds the returned
// id in _musicId. A start first stops the music held, fires with -1 and stores the new id. Stops
// pass the held id and store what comes back, while fades pass it and leave it unchanged.
const Engine::TypeInfo& MusicManager::Type() {
    static const auto info = Engine::TypeInfo::Define<MusicManager, Engine::Behaviour>("MusicManager");
    return info;
}

MusicManager::EventSink& MusicManager::fireEvent() {
    static EventSink sink = [](std::string_view name, int id) { return SoundController::FireEvent(std::string(name), id); };
    return sink;
}

int MusicManager::Fire(std::string_view eventName, int id) const {
    const EventSink& sink = fireEvent();
    // Without a sink the id comes back as given, so a start leaves _musicId at -1.
    return sink ? sink(eventName, id) : id;
}

bool MusicManager::Stop(std::string_view eventName) {
    // With no music held, no event is fired.
    if (_musicId == -1) return false;
    _musicId = Fire(eventName, _musicId);
    return true;
}

bool MusicManager::StopMusic() { return Stop("Music_MainMenu_Stop"); }
bool MusicManager::StopMusicSlow() { return Stop("Music_Stop_Slow"); }
bool MusicManager::StopMusicFast() { return Stop("Music_Stop_Fast"); }

void MusicManager::StartLevelMusic() {
    StopMusic();
    const LevelMetadata* metadata = LevelMetadata::instance();
    const auto details = metadata ? metadata->currentLevelDetails() : nullptr;
    // A musicName of "Harbour" fires "Music_Harbour_Start". Without metadata, an entry or a name,
    // the old music has been stopped and nothing follows it.
    if (details && !details->musicName.empty()) _musicId = Fire("Music_" + details->musicName + "_Start", -1);
}

int MusicManager::StartMusic(const std::string& musicEvent) {
    StopMusic();
    _musicId = Fire(musicEvent, -1);
    return _musicId;
}

void MusicManager::FadeMusic(const std::string& musicEvent) { Fire(musicEvent, _musicId); }
void MusicManager::FadeMusicOnAlarm() { Fire("Music_Game_FadeOnAlarm", _musicId); }
void MusicManager::FadeMusicIntoMenu() { Fire("Music_Game_FadeIntoMenu", _musicId); }

void MusicManager::FadeMusicOutOfMenu() {
    const LevelManager* level = LevelManager::instance();
    Fire(level && level->isAlarmTriggered ? "Music_Game_FadeOutOfMenu_Alarm" : "Music_Game_FadeOutOfMenu", _musicId);
}

// Unlike Stop, this fires even when the id is -1.
void MusicManager::StopLevelMusic() { _musicId = Fire("Music_Stop", _musicId); }
void MusicManager::StopMenuMusic() { _musicId = Fire("Music_MainMenu_Stop", _musicId); }
void MusicManager::StartMenuMusic() { StartMusic("Music_MainMenu_Start"); }
void MusicManager::StartBossMusic() { StartMusic("Music_Boss_Start"); }
void MusicManager::StartMiniBossMusic() { StartMusic("Music_MiniBoss_Start"); }
void MusicManager::StartBossEscapeMusic() { StartMusic("Music_Boss_Escape_Start"); }
void MusicManager::StartLevelEndMusic() { StartMusic("Music_Level_End_Start"); }
