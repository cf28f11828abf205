// BakeJob: the runner's bake of a scene's navigation grid into its scene file.
#pragma once

#include <string>

class BakeJob {
public:
    // Loads the scene file by its name, bakes its AINodeMap from the level's colliders and writes the grid's
    // fields (_width, _length, _spacing, _nodes) back into Scenes/<scene>.json in place of their own text, the rest
    // of the file left byte for byte (SceneFileWriter). 0 when written or unchanged; 2 when the name cannot name
    // a scene file; 1 when the scene holds no grid or the file cannot be written. The engine is running when
    // called; the caller shuts it down.
    static int Run(const std::string& sceneName);
};
