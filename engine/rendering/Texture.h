// Textures as data: a size in pixels and a name, no pixels. A 2D texture is an image file's stand-in; a render
// texture is a target a camera or a video player draws into.
#pragma once

#include <string>

#include "engine/core/DataAsset.h"

namespace Engine {

class TypeInfo;

class Texture : public DataAsset {
public:
    int width = 0;   // pixels
    int height = 0;  // pixels

    static const TypeInfo& Type();
};

class Texture2D : public Texture {
public:
    static const TypeInfo& Type();
};

class RenderTexture : public Texture {
public:
    static const TypeInfo& Type();
};

}  // namespace Engine
