// OcclusionPortal: an opening in the level's occlusion data (a doorway) that the level's owner opens and shuts; a
// shut portal hides what lies only behind it.
#pragma once

#include "engine/core/Component.h"

namespace Engine {

class TypeInfo;

class OcclusionPortal : public Component {
public:
    bool open = true;  // set in the scene; a door shuts it while it stands shut

    static const TypeInfo& Type();
};

}  // namespace Engine
