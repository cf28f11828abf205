// Scene: a scene's handle. The asset store (templates) and the persistent scene are scenes of their own.
#pragma once

#include <string>

namespace Engine {

struct Scene {
    int handle = 0;
    bool operator==(const Scene&) const = default;
    bool IsValid() const;
    const std::string& name() const;
    bool isLoaded() const;
};

}  // namespace Engine
