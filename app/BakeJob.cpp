// The bake job: a scene file loaded, its navigation grid baked and written back into the file.
#include "app/BakeJob.h"

#include <cstdio>
#include <vector>

#include "engine/core/EngineLoop.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneFileWriter.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "enemies/AINodeMap.h"

namespace {

// The map's object as the scene file names it: its path of names from a root.
std::string ObjectPath(const Engine::Component& component) {
    std::string path = component.sceneObject()->name();
    for (const Engine::Transform* t = component.transform()->parent(); t; t = t->parent())
        path = t->sceneObject()->name() + "/" + path;
    return path;
}

}  // namespace

int BakeJob::Run(const std::string& sceneName) {
    // The scene loader's own check, so only a file under Scenes/ is ever read or written.
    if (!Engine::SceneFile::Exists(sceneName)) {
        std::printf("bake: \"%s\" names no scene file\n", sceneName.c_str());
        return 2;
    }
    Engine::SceneManager::LoadScene(sceneName);
    Engine::EngineLoop::RunFrame();
    if (Engine::SceneManager::GetActiveScene().name() != sceneName) {
        std::printf("bake: the scene %s did not load\n", sceneName.c_str());
        return 1;
    }
    AINodeMap* map = AINodeMap::instance();
    if (!map) {
        std::printf("bake: the scene %s holds no AINodeMap\n", sceneName.c_str());
        return 1;
    }
    map->Bake();
    std::size_t visible = 0;
    for (const AINodeMap::NodePtr& node : map->nodes()) visible += node->visibleNodes.size();
    std::printf("bake: %s: %zu nodes on a grid of %d by %d cells %g m apart, %zu visible pairs\n", sceneName.c_str(),
                map->nodes().size(), map->width(), map->length(), static_cast<double>(map->spacing()), visible);
    std::string error;
    if (!Engine::SceneFileWriter::WriteFields(sceneName, ObjectPath(*map), *map,
                                              {"_width", "_length", "_spacing", "_nodes"}, error)) {
        std::printf("bake: %s\n", error.c_str());
        return 1;
    }
    std::printf("bake: wrote %s\n", Engine::SceneFile::PathOf(sceneName).string().c_str());
    return 0;
}
