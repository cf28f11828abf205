// HUDFace: the HUD's face portrait, its texture picked by health; the mutant wears a helmet instead.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {
class Renderer;
class Texture;
class TypeInfo;
}  // namespace Engine

class HUDFace : public Engine::Behaviour {
public:
    struct FaceState {
        int minHealth = 0;
        Engine::Ref<Engine::Texture> displayTexture;
        static const Engine::TypeInfo& Type();
    };

    std::vector<FaceState> _faceStates;  // by ascending minHealth
    Engine::Ref<Engine::Renderer> _faceMesh;
    Engine::Ref<Engine::Renderer> _helmetMesh;

    void UpdateHealth(float health, bool isMutant);
    // The index into `_faceStates` shown, -1 before the first.
    int currentFaceState() const { return _currentFaceState; }
    // The state for the health: the largest minHealth not above it, the first state when none is.
    int ChooseState(float health) const;

    static const Engine::TypeInfo& Type();

private:
    int _currentFaceState = -1;
    float _lastHealth = -1;
};
