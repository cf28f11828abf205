// MusicManager: turns game situations into named music events and keeps the id of the music playing.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "framework/SingletonBehaviour.h"

namespace Engine {
class TypeInfo;
}

class MusicManager : public SingletonBehaviour<MusicManager> {
public:
    // Where the events go: the sound controller. Tests put a recorder in its place.
    using EventSink = std::function<int(std::string_view eventName, int id)>;
    static EventSink& fireEvent();

    int musicId() const { return _musicId; }

    void StartLevelMusic();
    bool StopMusic();
    int StartMusic(const std::string& musicEvent);
    void FadeMusic(const std::string& musicEvent);
    void FadeMusicOnAlarm();
    void FadeMusicIntoMenu();
    void FadeMusicOutOfMenu();
    void StopLevelMusic();
    void StartMenuMusic();
    void StopMenuMusic();
    void StartBossMusic();
    void StartMiniBossMusic();
    void StartBossEscapeMusic();
    void StartLevelEndMusic();
    bool StopMusicSlow();
    bool StopMusicFast();

    static const Engine::TypeInfo& Type();

private:
    int Fire(std::string_view eventName, int id) const;
    // Fires the stop event with the current id when there is music; false when there is none.
    bool Stop(std::string_view eventName);

    int _musicId = -1;  // -1 when no music plays
};
