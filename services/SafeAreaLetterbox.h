// SafeAreaLetterbox: four screen textures that cover the screen outside the safe area, placed once when it starts;
// at most one registered instance.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {
class GUITexture;
class TypeInfo;
}  // namespace Engine

class SafeAreaLetterbox : public Engine::Behaviour {
public:
    Engine::Ref<Engine::GUITexture> up;
    Engine::Ref<Engine::GUITexture> down;
    Engine::Ref<Engine::GUITexture> left;
    Engine::Ref<Engine::GUITexture> right;

    static SafeAreaLetterbox* Instance();

    // Switches the camera on the letterbox's object on or off.
    void SetEnabled(bool _enabled);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
