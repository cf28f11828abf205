// ScreenAnchor: the toolkit's anchor positions, the point of an element that sits on its placement.
#pragma once

namespace Engine {

class EnumInfo;

enum class ScreenAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
    TextureOffset = 9,
};
EnumInfo DescribeEnum(ScreenAnchor);

}  // namespace Engine
