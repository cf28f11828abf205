// DebugUIManager: logs the GUI toolkit's pointer events on its object's UI manager: every hit, and every event whose
// ray met no control (development builds only).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {
class TypeInfo;
class UIManager;
struct PointerEvent;
}  // namespace Engine

class DebugUIManager : public Engine::Behaviour {
public:
    Engine::Ref<Engine::UIManager> _uiManger;

    void HitDelegate(const Engine::PointerEvent& ptr);
    void NonHitDelegate(const Engine::PointerEvent& ptr);

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
    void OnDestroy() override;
};
