// LevelExit: the elevator box at a level's end; the level ends once every player stands inside it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace Engine {
class TypeInfo;
}

class LevelExit : public Engine::Behaviour {
public:
    Engine::Vector3 size{3, 3, 3};  // metres, the box around the object's position in its own axes

    // Whether the point lies in the box.
    bool Contains(const Engine::Vector3& point) const;

    static const Engine::TypeInfo& Type();

protected:
    void Update() override;
};
