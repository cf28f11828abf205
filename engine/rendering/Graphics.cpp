// The frame's render: each camera's hooks in the platform's order, its renderers' will-render calls, the image
// chain of its components; blits; and the cache of which behaviours take which hooks.
#include "engine/rendering/Graphics.h"

#include "engine/rendering/Material.h"
#include "engine/rendering/Mesh.h"
#include "engine/rendering/Texture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>

#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"
#include "engine/gui/GUI.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/RenderBehaviour.h"
#include "engine/rendering/RenderDevice.h"
#include "engine/rendering/RenderLog.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Shader.h"
#include "engine/rendering/Texture.h"
#include "engine/rendering/Visibility.h"

namespace Engine {

// Which behaviours take which hooks. Rebuilt lazily whenever a hook behaviour is made or freed, or a renderer goes
// live or stops, so a frame with nothing new pays nothing for it.
struct RenderHookCache {
    static inline std::uint64_t epoch = 1;
    static inline std::uint64_t built = 0;
    static inline Camera* current = nullptr;

    static std::vector<RenderBehaviour*>& behaviours() {
        static std::vector<RenderBehaviour*> all;
        return all;
    }
    static std::vector<RenderBehaviour*>& WillRenderOf(Renderer* renderer) { return renderer->_willRender; }
    static std::vector<Renderer*>& renderers() {
        static std::vector<Renderer*> live;
        return live;
    }

    // The renderers with will-render hooks, so a camera's pass visits only them.
    static std::vector<Renderer*>& hooked() {
        static std::vector<Renderer*> list;
        return list;
    }

    // Live renderers by layer, counted once a frame (and again when the set changes): what a camera draws is the sum
    // over the layers of its mask.
    static inline std::array<int, 32> layerCounts{};
    static inline int countedFrame = -1;
    static inline std::uint64_t countedEpoch = 0;

    static void Refresh() {
        if (built == epoch) return;
        built = epoch;
        for (Renderer* r : renderers()) r->_willRender.clear();
        hooked().clear();
        for (RenderBehaviour* b : behaviours()) {
            if (!(b->renderHooks() & RenderBehaviour::WillRenderObject) || !b->sceneObject()) continue;
            for (Renderer* r : renderers())
                if (r->sceneObject() == b->sceneObject()) {
                    if (r->_willRender.empty()) hooked().push_back(r);
                    r->_willRender.push_back(b);
                }
        }
        cameraHooks().clear();
    }

    static int Drawn(std::uint32_t mask) {
        const int frame = Time::frameCount();
        if (frame != countedFrame || countedEpoch != epoch) {
            countedFrame = frame;
            countedEpoch = epoch;
            layerCounts.fill(0);
            for (const Renderer* r : renderers()) ++layerCounts[static_cast<std::size_t>(r->sceneObject()->layer() & 31)];
        }
        int drawn = 0;
        for (std::uint32_t bits = mask; bits; bits &= bits - 1)
            drawn += layerCounts[static_cast<std::size_t>(std::countr_zero(bits))];
        return drawn;
    }

    // The hook behaviours of a camera's object, in component order.
    // Keyed by instance id, which is never reused.
    static std::vector<std::pair<int, std::vector<RenderBehaviour*>>>& cameraHooks() {
        static std::vector<std::pair<int, std::vector<RenderBehaviour*>>> hooks;
        return hooks;
    }
    static const std::vector<RenderBehaviour*>& HooksOf(const Camera* camera) {
        const int id = camera->GetInstanceID();
        for (auto& [c, list] : cameraHooks())
            if (c == id) return list;
        std::vector<RenderBehaviour*> list;
        for (Component* c : camera->sceneObject()->components())
            if (auto* b = dynamic_cast<RenderBehaviour*>(c)) list.push_back(b);
        cameraHooks().emplace_back(id, std::move(list));
        return cameraHooks().back().second;
    }
};

namespace {

int IdOf(const Texture* texture) { return texture ? texture->GetInstanceID() : 0; }

template <class F>
void CallHook(RenderBehaviour* behaviour, F&& f) {
    if (World* world = World::current())
        world->Call(behaviour, std::forward<F>(f));
    else
        f();
}

// Calls one hook on each enabled behaviour of the camera's object that takes it. A hook that makes or frees a hook
// behaviour refreshes the list, and the walk goes on from the same place.
template <class F>
void CameraHooks(const Camera* camera, RenderBehaviour::Hook hook, F&& f) {
    RenderHookCache::Refresh();
    for (std::size_t i = 0;; ++i) {
        const std::vector<RenderBehaviour*>& list = RenderHookCache::HooksOf(camera);
        if (i >= list.size()) break;
        RenderBehaviour* b = list[i];
        if (!(b->renderHooks() & hook) || !b->isActiveAndEnabled()) continue;
        const std::uint64_t before = RenderHookCache::epoch;
        CallHook(b, [&] { f(b); });
        if (RenderHookCache::epoch != before) RenderHookCache::Refresh();
    }
}

int WillRenderPass(const Camera* camera) {
    RenderHookCache::Refresh();
    const std::uint32_t mask = camera->cullingMask;
    const int drawn = RenderHookCache::Drawn(mask);
    const std::vector<Renderer*>& hooked = RenderHookCache::hooked();
    for (std::size_t i = 0; i < hooked.size(); ++i) {
        Renderer* r = hooked[i];
        if (!(mask & (1u << (r->sceneObject()->layer() & 31)))) continue;
        std::vector<RenderBehaviour*>& hooks = RenderHookCache::WillRenderOf(r);
        for (std::size_t h = 0; h < hooks.size(); ++h) {
            RenderBehaviour* b = hooks[h];
            if (!b->isActiveAndEnabled()) continue;
            const std::uint64_t before = RenderHookCache::epoch;
            CallHook(b, [b] { b->OnWillRenderObject(); });
            if (RenderHookCache::epoch != before) {
                // The lists were rebuilt under the walk: the rest of this camera's will-render calls are skipped.
                RenderHookCache::Refresh();
                return drawn;
            }
        }
    }
    return drawn;
}

bool HasImageEffects(const Camera* camera) {
    RenderHookCache::Refresh();
    for (RenderBehaviour* b : RenderHookCache::HooksOf(camera))
        if ((b->renderHooks() & RenderBehaviour::RenderImage) && b->isActiveAndEnabled()) return true;
    return false;
}

void TargetSize(const Camera* camera, const RenderTexture* target, int& w, int& h) {
    if (target) {
        w = target->width;
        h = target->height;
    } else {
        w = std::max(camera->pixelWidth(), 1);
        h = std::max(camera->pixelHeight(), 1);
    }
}

void LogRender(const Camera* camera, const RenderTexture* target, int drawn, const std::string& tag) {
    RenderLog::Count(RenderLogKind::Render);
    if (!RenderLog::recording()) return;
    RenderLogEntry entry;
    entry.kind = RenderLogKind::Render;
    entry.name = camera->sceneObject()->name();
    entry.targetId = IdOf(target);
    TargetSize(camera, target, entry.width, entry.height);
    entry.count = drawn;
    entry.tag = tag;
    RenderLog::Add(std::move(entry));
}

// A camera of the frame's render (`framePass`) also tells the visibility pass what it sees, once its pre-cull hooks
// have had their say; a render asked for by hand does not.
void RenderCamera(Camera* camera, bool withShader, Shader* shader, const std::string& tag, bool framePass = false) {
    Camera* const previous = RenderHookCache::current;
    RenderTexture* const previousActive = RenderTexture::active();
    RenderHookCache::current = camera;

    CameraHooks(camera, RenderBehaviour::PreCull, [](RenderBehaviour* b) { b->OnPreCull(); });
    if (framePass) Visibility::Cull(*camera);
    const int drawn = WillRenderPass(camera);
    CameraHooks(camera, RenderBehaviour::PreRender, [](RenderBehaviour* b) { b->OnPreRender(); });

    RenderTexture* const target = camera->targetTexture.get();
    // With an image chain the camera draws into a temporary the chain reads; the chain writes the target.
    RenderTexture* source = nullptr;
    if (HasImageEffects(camera)) {
        int w = 0, h = 0;
        TargetSize(camera, target, w, h);
        source = RenderTexture::GetTemporary(w, h, 24);
    }
    RenderTexture* const drawTarget = source ? source : target;
    RenderTexture::active(drawTarget);
    // A replacement render logs its tag: this call's, or the camera's own replacement.
    LogRender(camera, drawTarget, drawn, withShader ? tag : camera->replacementTag());
    if (drawTarget) drawTarget->Stamp("render " + camera->sceneObject()->name());
    if (RenderDevice* device = RenderDevice::current()) {
        if (withShader) device->DrawCamera(*camera, drawTarget, shader, tag);
        else device->DrawCamera(*camera, drawTarget, camera->replacementShader(), camera->replacementTag());
    }

    CameraHooks(camera, RenderBehaviour::PostRender, [](RenderBehaviour* b) { b->OnPostRender(); });

    if (source) {
        // Each stage reads the last one's output; the last stage writes the camera's target.
        std::vector<RenderBehaviour*> stages;
        for (RenderBehaviour* b : RenderHookCache::HooksOf(camera))
            if ((b->renderHooks() & RenderBehaviour::RenderImage) && b->isActiveAndEnabled()) stages.push_back(b);
        RenderTexture* in = source;
        for (std::size_t i = 0; i < stages.size(); ++i) {
            RenderTexture* out = target;
            if (i + 1 < stages.size()) out = RenderTexture::GetTemporary(in->width, in->height, 24);
            RenderTexture::active(out);
            RenderBehaviour* stage = stages[i];
            CallHook(stage, [stage, in, out] { stage->OnRenderImage(in, out); });
            if (in != source) RenderTexture::ReleaseTemporary(in);
            in = out;
        }
        RenderTexture::ReleaseTemporary(source);
    }

    RenderTexture::active(previousActive);
    RenderHookCache::current = previous;
}

// A blit's log line: the target's size, or the screen's when it draws to the screen.
void LogBlit(const Texture* source, const RenderTexture* destination, std::string material, int pass) {
    if (!RenderLog::recording()) return;
    RenderLogEntry entry;
    entry.kind = RenderLogKind::Blit;
    entry.name = std::move(material);
    entry.sourceId = IdOf(source);
    entry.targetId = IdOf(destination);
    entry.pass = pass;
    entry.width = destination ? destination->width : Screen::width();
    entry.height = destination ? destination->height : Screen::height();
    RenderLog::Add(std::move(entry));
}

}  // namespace

void Graphics::Blit(Texture* source, RenderTexture* destination) {
    RenderTexture::active(destination);
    RenderLog::Count(RenderLogKind::Blit);
    if (destination) destination->Stamp("copy");
    LogBlit(source, destination, {}, -1);
    if (RenderDevice* device = RenderDevice::current()) device->Blit(source, destination, nullptr, -1);
}

void Graphics::Blit(Texture* source, RenderTexture* destination, Material* material, int pass) {
    if (!material) {
        Blit(source, destination);
        return;
    }
    RenderTexture::active(destination);
    RenderLog::Count(RenderLogKind::Blit);
    if (destination) destination->Stamp("blit " + material->name() + " pass " + std::to_string(pass));
    LogBlit(source, destination, material->name(), pass);
    if (RenderDevice* device = RenderDevice::current()) device->Blit(source, destination, material, pass);
}

namespace {
std::vector<QueuedMeshDraw>& DrawQueue() {
    static std::vector<QueuedMeshDraw> queue;
    return queue;
}
}  // namespace

void Graphics::DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int layer, Camera* camera,
                        int subMesh, Texture* mainTexture) {
    if (!mesh || !material) return;
    DrawQueue().push_back({mesh, matrix, material, layer, camera, subMesh, mainTexture});
}

const std::vector<QueuedMeshDraw>& Graphics::queuedDraws() { return DrawQueue(); }

void Graphics::RenderFrame() {
    struct ClearQueue {
        ~ClearQueue() { DrawQueue().clear(); }  // queued draws last one frame
    } clearQueue;
    static std::vector<Camera*> cameras;
    cameras = Camera::allCameras();
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    const std::vector<Camera*> order = cameras;  // a camera's hooks may make or free cameras
    Visibility::Begin();
    for (Camera* camera : order) {
        Ref<Camera> alive(camera);
        if (!alive || !camera->isActiveAndEnabled()) continue;
        RenderCamera(camera, false, nullptr, {}, true);
    }
    Visibility::End();
    // The immediate-mode GUI goes over every camera, as its latest pass recorded it.
    if (RenderDevice* device = RenderDevice::current(); device && !GUI::elements().empty())
        device->DrawGui(GUI::elements());
}

void Camera::Render() { RenderCamera(this, false, nullptr, {}); }

void Camera::RenderWithShader(Shader* shader, const std::string& replacementTag) {
    // The log keeps the tag it matched by; a device draws each renderer by the sub-shader its material's tag takes.
    RenderCamera(this, true, shader, replacementTag);
}

Camera* Camera::current() { return RenderHookCache::current; }

RenderBehaviour::RenderBehaviour(std::uint32_t hooks) : _hooks(hooks) {
    RenderHookCache::behaviours().push_back(this);
    ++RenderHookCache::epoch;
}

RenderBehaviour::~RenderBehaviour() {
    std::erase(RenderHookCache::behaviours(), this);
    ++RenderHookCache::epoch;
}

void RenderBehaviour::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
    Graphics::Blit(source, destination);
}

const TypeInfo& RenderBehaviour::Type() {
    static const auto info = TypeInfo::Define<RenderBehaviour, Behaviour>("RenderBehaviour");
    return info;
}

const std::vector<Renderer*>& Renderer::live() { return RenderHookCache::renderers(); }

void Renderer::OnEnable() {
    auto& live = RenderHookCache::renderers();
    _liveSlot = static_cast<std::uint32_t>(live.size());
    live.push_back(this);
    ++RenderHookCache::epoch;
}

void Renderer::OnDisable() {
    auto& live = RenderHookCache::renderers();
    if (_liveSlot < live.size() && live[_liveSlot] == this) {
        live[_liveSlot] = live.back();
        live[_liveSlot]->_liveSlot = _liveSlot;
        live.pop_back();
    }
    _liveSlot = NotLive;
    _willRender.clear();
    _isVisible = false;  // no camera draws a disabled renderer
    ++RenderHookCache::epoch;
}

void InvalidateRenderHooks() { ++RenderHookCache::epoch; }

void ResetRenderPipeline() {
    RenderHookCache::renderers().clear();
    RenderHookCache::hooked().clear();
    RenderHookCache::countedFrame = -1;
    RenderHookCache::cameraHooks().clear();
    RenderHookCache::current = nullptr;
    ++RenderHookCache::epoch;
}

}  // namespace Engine
