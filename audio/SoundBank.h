// SoundBank: a named list of clips; each lookup takes the next clip in turn, starting over when all were taken.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Argument.h"
#include "engine/core/Ref.h"

namespace Engine {
class TypeInfo;
}

class SoundBank : public Engine::SharedRecord {
public:
    std::string name;
    std::vector<Engine::Ref<Engine::AudioClip>> _sounds;
    std::vector<Engine::Ref<Engine::AudioClip>> _soundsList;  // the clips still to come in this pass

    // The next clip in array order; null when the bank has no clips.
    Engine::AudioClip* GetRandomClip();
    // The clip at that index; null outside the list.
    Engine::AudioClip* GetClip(int index) const;
    void FillList();

    static const Engine::TypeInfo& Type();
};
