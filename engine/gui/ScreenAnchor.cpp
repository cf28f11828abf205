// The anchor enumeration's names, for scenes and texts.
#include "engine/gui/ScreenAnchor.h"

#include "engine/core/EnumInfo.h"

namespace Engine {

// Pairs each anchor value with the name it goes by in the enumeration's description. The parameter
// has no name because its type alone selects this overload, so a new anchor needs an entry here as
// well as in the enumeration.
EnumInfo DescribeEnum(ScreenAnchor) {
    return EnumInfo::Define<ScreenAnchor>("ScreenAnchor")
        .Value("UpperLeft", ScreenAnchor::UpperLeft)
        .Value("UpperCenter", ScreenAnchor::UpperCenter)
        .Value("UpperRight", ScreenAnchor::UpperRight)
        .Value("MiddleLeft", ScreenAnchor::MiddleLeft)
        .Value("MiddleCenter", ScreenAnchor::MiddleCenter)
        .Value("MiddleRight", ScreenAnchor::MiddleRight)
        .Value("BottomLeft", ScreenAnchor::BottomLeft)
        .Value("BottomCenter", ScreenAnchor::BottomCenter)
        .Value("BottomRight", ScreenAnchor::BottomRight)
        .Value("TextureOffset", ScreenAnchor::TextureOffset);
}

}  // namespace Engine
