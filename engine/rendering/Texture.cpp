// Textures, the pool of temporaries and the active render target.
#include "engine/rendering/Texture.h"

#include <algorithm>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/RenderDevice.h"
#include "engine/rendering/RenderLog.h"

namespace Engine {

// Keeps the bookkeeping of textures that hold no pixels: sizes, names, write stamps, log entries,
// reusable temporaries and the active target. One pool, built on first use, owns the temporaries,
// counts those handed out and holds the active target. GetTemporary lends a raw pointer,
// ReleaseTemporary only marks the texture free for reuse, and the memory stays with the pool until
// ResetRenderTextures empties it. ReadPixels takes whatever target is active as its source, so the
// target has to be set first.
struct RenderTexturePool {
    std::vector<std::unique_ptr<RenderTexture>> textures;
    Ref<RenderTexture> active;
    int inUse = 0;

    static RenderTexturePool& Get() {
        static RenderTexturePool pool;
        return pool;
    }
};

namespace {

// The kind is counted even when nothing is being recorded; only building the entry waits for
// recording.
void LogTexture(RenderLogKind kind, const RenderTexture& texture) {
    RenderLog::Count(kind);
    if (!RenderLog::recording()) return;
    RenderLogEntry entry;
    entry.kind = kind;
    entry.name = texture.name();
    entry.targetId = texture.GetInstanceID();
    entry.width = texture.width;
    entry.height = texture.height;
    entry.depth = texture.depth;
    entry.tag = texture.isTemporary() ? "temporary" : "texture";
    RenderLog::Add(std::move(entry));
}

// The hint's word travels in the entry's owner field, which is where "restore" and "discard" can
// be told apart.
void LogHint(const RenderTexture& texture, const char* hint) {
    RenderLog::Count(RenderLogKind::Hint);
    if (!RenderLog::recording()) return;
    RenderLogEntry entry;
    entry.kind = RenderLogKind::Hint;
    entry.name = texture.name();
    entry.owner = hint;
    entry.targetId = texture.GetInstanceID();
    RenderLog::Add(std::move(entry));
}

}  // namespace

void Texture::Stamp(std::string writer) {
    _lastWriter = std::move(writer);
    ++_writes;
}

Texture2D::Texture2D(int w, int h, TextureFormat textureFormat, bool mipChain) : format(textureFormat), mipmap(mipChain) {
    width = std::max(w, 1);
    height = std::max(h, 1);
}

// With no active target the source id is 0, the stamp says "read screen" and the device gets a
// null source. The entry carries this texture's size, not the rectangle's.
void Texture2D::ReadPixels(const Rect& rect, int x, int y) {
    RenderTexture* source = RenderTexture::active();
    RenderLog::Count(RenderLogKind::ReadPixels);
    if (RenderLog::recording()) {
        RenderLogEntry entry;
        entry.kind = RenderLogKind::ReadPixels;
        entry.name = name();
        entry.sourceId = source ? source->GetInstanceID() : 0;
        entry.targetId = GetInstanceID();
        entry.width = width;
        entry.height = height;
        RenderLog::Add(std::move(entry));
    }
    _readFrom = source ? source->GetInstanceID() : 0;
    // A new read needs its own Apply, even if an earlier one was applied.
    _applied = false;
    Stamp(source ? "read " + source->name() : "read screen");
    // Without a current device the read still leaves its log entry, source id and stamp.
    if (RenderDevice* device = RenderDevice::current()) device->ReadPixels(*this, source, rect, x, y);
}

RenderTexture::RenderTexture(int w, int h, int depthBits, RenderTextureFormat textureFormat)
    : depth(depthBits), format(textureFormat) {
    width = std::max(w, 1);
    height = std::max(h, 1);
    LogTexture(RenderLogKind::Allocation, *this);
}

// Keeps active() from naming a destroyed texture.
RenderTexture::~RenderTexture() {
    if (RenderTexturePool::Get().active.get() == this) RenderTexturePool::Get().active = nullptr;
}

void RenderTexture::MarkRestoreExpected() {
    ++_restoreHints;
    LogHint(*this, "restore");
}

void RenderTexture::DiscardContents() {
    ++_discardHints;
    LogHint(*this, "discard");
}

// Takes the first free texture whose size, depth and format all match, and makes one only when
// none does. A reused texture keeps its name, stamp and hint counts, as nothing is reset here.
RenderTexture* RenderTexture::GetTemporary(int w, int h, int depthBits, RenderTextureFormat textureFormat) {
    auto& pool = RenderTexturePool::Get();
    // Raised before the search, so a 0x0 request can match the 1x1 texture an earlier one left.
    w = std::max(w, 1);
    h = std::max(h, 1);
    RenderTexture* found = nullptr;
    for (auto& texture : pool.textures)
        if (!texture->_inUse && texture->width == w && texture->height == h && texture->depth == depthBits &&
            texture->format == textureFormat) {
            found = texture.get();
            break;
        }
    if (!found) {
        // The default constructor logs nothing, so a new temporary gets its single entry from the
        // LogTexture call below.
        auto made = std::make_unique<RenderTexture>();
        made->width = w;
        made->height = h;
        made->depth = depthBits;
        made->format = textureFormat;
        made->_temporary = true;
        // Numbered by the pool's size before it joins: a first request for 256x128 gives
        // "TempBuffer 0 256x128".
        made->name("TempBuffer " + std::to_string(pool.textures.size()) + " " + std::to_string(w) + "x" +
                   std::to_string(h));
        // Stays valid as the vector grows, since growth moves the owning pointers and not the
        // textures.
        found = made.get();
        pool.textures.push_back(std::move(made));
    }
    found->_inUse = true;
    ++pool.inUse;
    // Reuse is logged as an allocation too, so each hand-out can pair with a release.
    LogTexture(RenderLogKind::Allocation, *found);
    return found;
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
    // A second release of the same temporary stops here, which keeps the count from dropping
    // twice.
    if (!texture || !texture->_temporary || !texture->_inUse) return;
    texture->_inUse = false;
    --RenderTexturePool::Get().inUse;
    LogTexture(RenderLogKind::Release, *texture);
}

int RenderTexture::temporariesInUse() { return RenderTexturePool::Get().inUse; }

RenderTexture* RenderTexture::active() { return RenderTexturePool::Get().active.get(); }
void RenderTexture::active(RenderTexture* value) { RenderTexturePool::Get().active = value; }

// The active target is cleared before the textures are destroyed, so their destructors find
// nothing to clear. Pointers got from GetTemporary before this call must not be used after it.
void ResetRenderTextures() {
    auto& pool = RenderTexturePool::Get();
    pool.active = nullptr;
    pool.textures.clear();
    pool.inUse = 0;
}

const TypeInfo& Texture::Type() {
    static const auto info = TypeInfo::Define<Texture, DataAsset>("Texture")
                                 .Enum(EnumInfo::Define<HideFlags>("HideFlags")
                                           .Value("None", HideFlags::None)
                                           .Value("HideAndDontSave", HideFlags::HideAndDontSave)
                                           .Value("DontSave", HideFlags::DontSave))
                                 .Field("width", &Texture::width)
                                 .Field("height", &Texture::height)
                                 .Field("mipMapBias", &Texture::mipMapBias);
    return info;
}

const TypeInfo& Texture2D::Type() {
    static const auto info = TypeInfo::Define<Texture2D, Texture>("Texture2D");
    return info;
}

const TypeInfo& RenderTexture::Type() {
    static const auto info = TypeInfo::Define<RenderTexture, Texture>("RenderTexture")
                                 .Field("depth", &RenderTexture::depth)
                                 .Field("isPowerOfTwo", &RenderTexture::isPowerOfTwo);
    return info;
}

}  // namespace Engine
