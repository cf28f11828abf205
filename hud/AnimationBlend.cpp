// The additive clip blend.
#include "hud/AnimationBlend.h"

#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

// Starts all clips of the object's animation player once, in Start. The names are copied out
// first, so the loop that calls Play and Blend does not walk the state list meanwhile. A later
// clip gets its additive mode before Blend starts it; the first keeps its own mode.
const Engine::TypeInfo& AnimationBlend::Type() {
    static const auto info = Engine::TypeInfo::Define<AnimationBlend, Engine::Behaviour>("AnimationBlend");
    return info;
}

void AnimationBlend::Start() {
    Engine::Animation* player = GetComponent<Engine::Animation>();
    if (!player) return;
    std::vector<std::string> names;
    for (const Engine::AnimationState& state : player->states()) names.push_back(state.name);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i == 0) {
            player->Play(names[i]);
            continue;
        }
        if (Engine::AnimationState* state = player->GetState(names[i])) state->blendMode = Engine::AnimationBlendMode::Additive;
        player->Blend(names[i]);
    }
}
