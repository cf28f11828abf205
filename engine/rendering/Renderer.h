// Renderer: what draws an object, as data: enabled, whether a camera sees it, its materials and its bounds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/physics/Bounds.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Mesh.h"

namespace Engine {

class RenderBehaviour;
class TypeInfo;

class Renderer : public Behaviour {
public:
    // Materials shared with whatever else uses them; an entry may be null.
    std::vector<Ref<Material>> sharedMaterials;

    // The first shared material, or null.
    Material* sharedMaterial() const;
    void sharedMaterial(Material* value);

    // This renderer's own copy of its first material, made on first use (named "<name> (Instance)") and put in its
    // place, so later changes touch this renderer only; null when it has no material.
    Material* material();
    // Puts the material in the first place.
    void material(Material* value) { sharedMaterial(value); }
    // Own copies of every material, made as for material().
    std::vector<Material*> materials();

    // Whether an enabled camera saw it at the last frame's render: its layer in the camera's culling mask and its
    // world bounds within the camera's view (see Visibility). True until the first render; false while disabled.
    // A write holds until the next render.
    bool isVisible() const { return _isVisible; }
    void isVisible(bool value) { _isVisible = value; }

    // Whether the renderer takes its light from the scene's light probes.
    bool useLightProbes = false;

    // The box of the drawn geometry in the object's own space, and that box around it in world space. A mesh
    // renderer keeps it its mesh's (see MeshRenderer); other renderers hold what they are given.
    Bounds localBounds;
    Bounds bounds() const;

    static const TypeInfo& Type();

    // The enabled renderers on active objects, in no set order; what the frame render draws.
    static const std::vector<Renderer*>& live();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct RenderHookCache;
    friend class Visibility;
    Material* OwnCopy(std::size_t index);
    // Brings the local box up to date with what is drawn, before a visibility pass takes the world box.
    virtual void RefreshLocalBounds() {}

    static constexpr std::uint32_t NotLive = ~std::uint32_t{0};
    std::uint32_t _liveSlot = NotLive;
    // The will-render hooks of this object, as of the hook cache's last rebuild.
    std::vector<RenderBehaviour*> _willRender;

    bool _isVisible = true;
    // The visibility pass's marks: the last pass that saw this renderer, and the last that took its world bounds.
    std::uint32_t _seenPass = 0;
    std::uint32_t _boundsPass = 0;
    Bounds _passBounds;
    // The world bounds as last worked out by a pass, with the transforms' change count and the local box they were
    // worked out from: a renderer whose transform, ancestors and local box stayed as they were keeps them.
    bool _boundsKnown = false;
    std::uint64_t _boundsAt = 0;
    Bounds _boundsLocal;
    // The own copies, each beside the material it was last copied from.
    struct OwnMaterial {
        const Material* source = nullptr;
        std::unique_ptr<Material> copy;
    };
    std::vector<OwnMaterial> _ownMaterials;
};

class MeshFilter;

// A renderer of a fixed mesh: its object's mesh filter's. Its local box is that mesh's box (the one the mesh was
// given or recalculated to, else the box around its vertices), taken when it wakes and again whenever the filter's
// mesh, its box or its vertex count changed, so the culling sees the whole mesh rather than the object's pivot. A
// box written to `localBounds` by hand holds over the mesh's until it is emptied again; without a mesh the renderer
// keeps what it was given.
class MeshRenderer : public Renderer {
public:
    static const TypeInfo& Type();

protected:
    void Awake() override;

private:
    void RefreshLocalBounds() override;

    Ref<MeshFilter> _filter;
    // The mesh the box was last taken from, its vertex count and given box then, and the box put in localBounds.
    ObjectHandle _boxMesh;
    std::size_t _boxVertices = 0;
    Bounds _boxGiven;
    Bounds _box;
};

// A renderer of a mesh bent by bones.
class SkinnedMeshRenderer : public Renderer {
public:
    bool updateWhenOffscreen = false;
    Ref<Mesh> sharedMesh;  // drawn in the pose of the renderer's object

    // Sets the local bounds to the box around the mesh's vertices, so the culling sees the whole body in its pose
    // rather than the point at its feet; empty without a mesh.
    void RecalculateBounds();

    static const TypeInfo& Type();

protected:
    // Bounds not given before the renderer wakes are its mesh's.
    void Awake() override;
};

}  // namespace Engine
