// The navigation tests' fixture: levels of boxes on the World and Prop layers, a map to bake, and small grids
// described cell by cell and loaded through the grid's level-file form.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "enemies/AINode.h"
#include "enemies/AINodeMap.h"
#include "enemies/AINodeMapData.h"
#include "enemies/CustomAINode.h"
#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/BoxCollider.h"
#include "engine/testing/EngineTest.h"
#include "framework/LayerPresets.h"

namespace NavigationTesting {

using Engine::Vector3;

// A hand-made grid: nodes on chosen cells with the neighbour and visible lists a test wants.
struct GridSpec {
    int width = 3;
    int length = 3;
    float spacing = 3;
    struct Node {
        int index = 0;
        Vector3 position{0, 0, 0};
        std::vector<int> visible;
        std::vector<int> neighbours;
        bool closed = false;
        bool highCeiling = true;
    };
    std::vector<Node> nodes;

    // A node on cell (x, z), at its cell point.
    Node& Add(int x, int z) {
        nodes.push_back({x + z * width, Vector3(x * spacing, 0, z * spacing), {}, {}, false, true});
        return nodes.back();
    }
    Node& AddHandPlaced(int index, const Vector3& position) {
        nodes.push_back({index, position, {}, {}, false, true});
        return nodes.back();
    }
    Node* Find(int index) {
        for (Node& n : nodes)
            if (n.index == index) return &n;
        return nullptr;
    }
    // Every node of the lattice, each a neighbour of the up to eight around it and seeing every other grid node.
    static GridSpec Open(int width, int length, float spacing = 3) {
        GridSpec spec;
        spec.width = width;
        spec.length = length;
        spec.spacing = spacing;
        for (int x = 0; x < width; ++x)
            for (int z = 0; z < length; ++z) spec.Add(x, z);
        for (Node& n : spec.nodes) {
            const int x = n.index % width;
            const int z = n.index / width;
            for (const Node& o : spec.nodes) {
                if (o.index == n.index) continue;
                n.visible.push_back(o.index);
                const int ox = o.index % width;
                const int oz = o.index / width;
                if (std::abs(ox - x) <= 1 && std::abs(oz - z) <= 1) n.neighbours.push_back(o.index);
            }
        }
        return spec;
    }

    std::string ToJson() const {
        auto list = [](const std::vector<int>& v) {
            std::string s = "[";
            for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
            return s + "]";
        };
        auto vec = [](const Vector3& v) {
            return "{\"x\":" + std::to_string(v.x) + ",\"y\":" + std::to_string(v.y) + ",\"z\":" +
                   std::to_string(v.z) + "}";
        };
        std::string s = "{\"_width\":" + std::to_string(width) + ",\"_length\":" + std::to_string(length) +
                        ",\"_spacing\":" + std::to_string(spacing) + ",\"_nodes\":[";
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const Node& n = nodes[i];
            s += (i ? "," : "");
            s += "{\"index\":" + std::to_string(n.index) + ",\"position\":" + vec(n.position) +
                 ",\"visibleNodes\":" + list(n.visible) + ",\"neighbours\":" + list(n.neighbours) +
                 ",\"samplePositions\":[" + vec(n.position + Vector3(0, spacing * 0.5f, 0)) + "]" +
                 ",\"closed\":" + (n.closed ? "true" : "false") +
                 ",\"highCeiling\":" + (n.highCeiling ? "true" : "false") + "}";
        }
        return s + "]}";
    }
};

// Stands for a locked door: closes the node closest to it on its first frame, opens it when the alarm goes off.
class NodeBlocker : public Engine::Behaviour {
public:
    std::shared_ptr<AINode> blockedNode;
    void Open() {
        if (blockedNode) blockedNode->closed = false;
    }
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<NodeBlocker, Engine::Behaviour>("NodeBlocker");
        return info;
    }

protected:
    void Start() override {
        if (!AINodeMap::hasInstance()) return;
        blockedNode = AINodeMap::instance()->GetClosestNode(transform()->position());
        if (blockedNode) blockedNode->closed = true;
    }
};

class NavigationTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::RegisterType<NodeBlocker>();
    }

    static NodeBlocker* Door(const Vector3& position) {
        auto* door = Engine::SceneObject::Create("door")->AddComponent<NodeBlocker>();
        door->transform()->position(position);
        return door;
    }

    // A map on an object of its own; it wakes and registers inside the call.
    static AINodeMap* MakeMap(int width, int length, float spacing = 3) {
        auto* map = Engine::SceneObject::Create("AINodeMap")->AddComponent<AINodeMap>();
        map->width(width);
        map->length(length);
        map->spacing(spacing);
        return map;
    }
    static AINodeMap* Load(const GridSpec& spec) {
        AINodeMap* map = MakeMap(spec.width, spec.length, spec.spacing);
        EXPECT_TRUE(AINodeMapData::FromJson(spec.ToJson(), *map));
        return map;
    }

    static Engine::BoxCollider* Box(const std::string& name, const Vector3& centre, const Vector3& size,
                                    int layer = LayerPresets::World(),
                                    const Engine::Quaternion& rotation = Engine::QuaternionIdentity) {
        Engine::SceneObject* o = Engine::SceneObject::Create(name);
        o->layer(layer);
        o->transform()->SetPositionAndRotation(centre, rotation);
        auto* box = o->AddComponent<Engine::BoxCollider>();
        box->size(size);
        return box;
    }

    // A floor and four walls 6 m high around the cells 0 .. width - 1 by 0 .. length - 1, the walls' inner faces
    // half a cell beyond the outer cell points. Walls left out leave that side open.
    static void Room(int width, int length, float spacing = 3, bool openOnPlusX = false) {
        const float half = spacing * 0.5f;
        const float xMax = (width - 1) * spacing;
        const float zMax = (length - 1) * spacing;
        const float spanX = xMax + spacing + 2;
        const float spanZ = zMax + spacing + 2;
        Box("floor", Vector3(xMax * 0.5f, -0.5f, zMax * 0.5f), Vector3(spanX, 1, spanZ));
        Box("wall -x", Vector3(-half - 0.5f, 3, zMax * 0.5f), Vector3(1, 6, spanZ));
        if (!openOnPlusX) Box("wall +x", Vector3(xMax + half + 0.5f, 3, zMax * 0.5f), Vector3(1, 6, spanZ));
        Box("wall -z", Vector3(xMax * 0.5f, 3, -half - 0.5f), Vector3(spanX, 6, 1));
        Box("wall +z", Vector3(xMax * 0.5f, 3, zMax + half + 0.5f), Vector3(spanX, 6, 1));
    }

    static CustomAINode* Marker(const std::string& name, const Vector3& position) {
        Engine::SceneObject* o = Engine::SceneObject::Create(name);
        o->transform()->position(position);
        return o->AddComponent<CustomAINode>();
    }

    static bool Contains(const std::vector<std::int32_t>& list, int value) {
        return std::find(list.begin(), list.end(), value) != list.end();
    }
};

}  // namespace NavigationTesting
