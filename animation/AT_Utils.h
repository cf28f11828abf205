// AT_Utils: small helpers of the graph editing tool: growing an array, and points against line segments.
#pragma once

#include <vector>

#include "engine/math/Math.h"

class AT_Utils {
public:
    // A new array of the elements of array (none when null) followed by element.
    template <class T>
    static std::vector<T> AddElementToArray(T element, const std::vector<T>* array) {
        std::vector<T> result;
        if (array) result = *array;
        result.push_back(std::move(element));
        return result;
    }

    // The point of the segment nearest to point; the first end when both ends coincide.
    static void ClosestPointOnLine(Engine::Vector2 point, Engine::Vector2 lineP1, Engine::Vector2 lineP2,
                                   Engine::Vector2& closestPoint);
    static float DistanceOfPointToLine(Engine::Vector2 point, Engine::Vector2 lineP1, Engine::Vector2 lineP2);
};
