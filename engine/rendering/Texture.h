// Textures as data: a size, a name and flags; render textures with their depth, format and pooled temporaries, and
// plain textures that can read back a render target. No pixels: a write leaves a stamp of what wrote it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/DataAsset.h"
#include "engine/math/Rect.h"

namespace Engine {

class TypeInfo;

// What the platform may skip when saving or listing an object.
enum class HideFlags : std::uint8_t { None = 0, HideAndDontSave = 1, DontSave = 2 };

enum class RenderTextureFormat { ARGB32, Default, Depth };
enum class TextureFormat { ARGB32, RGB24, Alpha8 };

class Texture : public DataAsset {
public:
    int width = 0;
    int height = 0;
    float mipMapBias = 0;
    HideFlags hideFlags = HideFlags::None;

    // What last wrote into the texture ("render <camera>", "blit <material> pass <n>", "copy", "read <texture>"),
    // and how many writes it has taken.
    const std::string& lastWriter() const { return _lastWriter; }
    int writeCount() const { return _writes; }
    void Stamp(std::string writer);

    static const TypeInfo& Type();

private:
    std::string _lastWriter;
    int _writes = 0;
};

class Texture2D : public Texture {
public:
    TextureFormat format = TextureFormat::ARGB32;
    bool mipmap = true;

    Texture2D() = default;
    Texture2D(int w, int h, TextureFormat textureFormat, bool mipChain);

    // Reads the rectangle of the active render target into this texture at (x, y); nothing without an active
    // target. The read is applied (made usable by materials) by Apply.
    void ReadPixels(const Rect& source, int x, int y);
    void Apply() { _applied = true; }
    bool applied() const { return _applied; }
    // Instance id of the render target last read, 0 for none.
    int readFrom() const { return _readFrom; }

    static const TypeInfo& Type();

private:
    bool _applied = false;
    int _readFrom = 0;
};

class RenderTexture : public Texture {
public:
    int depth = 0;  // depth buffer bits: 0, 16 or 24
    RenderTextureFormat format = RenderTextureFormat::Default;
    bool isPowerOfTwo = false;

    RenderTexture() = default;
    RenderTexture(int w, int h, int depthBits, RenderTextureFormat textureFormat = RenderTextureFormat::Default);
    ~RenderTexture() override;

    // Hints to the device: the target's earlier contents are still needed by the next draw into it, or not.
    void MarkRestoreExpected();
    void DiscardContents();
    int restoreHints() const { return _restoreHints; }
    int discardHints() const { return _discardHints; }

    bool isTemporary() const { return _temporary; }

    // A pooled texture of that size and kind, free until released; one of the same kind released earlier is handed
    // out again. Sizes below 1 are raised to 1.
    static RenderTexture* GetTemporary(int w, int h, int depthBits = 0,
                                       RenderTextureFormat textureFormat = RenderTextureFormat::Default);
    // Gives a temporary back to the pool; anything else is ignored.
    static void ReleaseTemporary(RenderTexture* texture);
    // How many temporaries are handed out and not yet released.
    static int temporariesInUse();

    // The target draws go to; null means the screen.
    static RenderTexture* active();
    static void active(RenderTexture* value);

    static const TypeInfo& Type();

private:
    friend struct RenderTexturePool;
    int _restoreHints = 0;
    int _discardHints = 0;
    bool _temporary = false;
    bool _inUse = false;
};

// The engine's pool of temporaries and the active target; emptied with every engine.
void ResetRenderTextures();

}  // namespace Engine
