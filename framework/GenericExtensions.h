// GenericExtensions: small helpers on values, lists, texts and random generators.
#pragma once

#include <concepts>
#include <random>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeTraits.h"

// A value that can be missing: a pointer, an engine Ref or a smart pointer. Texts are not: comparing a std::string
// with nullptr would read through a null pointer.
template <class T>
concept NullableValue = std::is_pointer_v<T> || std::is_null_pointer_v<T> || Engine::Detail::IsRef<T>::value ||
    requires(const T& value) {
    typename T::element_type;
    { value == nullptr } -> std::convertible_to<bool>;
};

// Misuse fails the call with a standard exception, as the containers do: std::invalid_argument naming "source" for
// a missing source of IsAnyOf, std::out_of_range for OneOf of an empty list.
//
// Every random helper draws from the engine's one seedable generator, or from the generator the caller hands in;
// none makes a fresh generator of its own, so a seeded run repeats its draws and calls close in time differ.
class GenericExtensions {
public:
    // True when some element of the list equals the source.
    template <class T, class... Items>
    static bool IsAnyOf(const T& source, const Items&... list) {
        if constexpr (NullableValue<T>) {
            if (source == nullptr) throw std::invalid_argument("source");
        }
        return ((source == list) || ...);
    }

    // With a standard-library generator: 0 or 1 drawn uniformly, true for 0.
    template <std::uniform_random_bit_generator Generator>
    static bool CoinToss(Generator& rng) {
        return std::uniform_int_distribution<int>(0, 1)(rng) == 0;
    }
    // With the engine's generator: the engine's shared random value below one half.
    static bool CoinToss(const Engine::Random& rng);

    template <class T, std::uniform_random_bit_generator Generator>
    static const T& OneOf(Generator& rng, const std::vector<T>& things) {
        if (things.empty()) throw std::out_of_range("things");
        const auto last = static_cast<int>(things.size()) - 1;
        return things[static_cast<std::size_t>(std::uniform_int_distribution<int>(0, last)(rng))];
    }
    template <class T>
    static const T& OneOf(const Engine::Random& rng, const std::vector<T>& things) {
        (void)rng;
        if (things.empty()) throw std::out_of_range("things");
        return things[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(things.size())))];
    }

    // Half-open: lower counts as inside, upper as outside.
    template <class T>
    requires requires(const T& a, const T& b) {
        { a < b } -> std::convertible_to<bool>;
    }
    static bool IsBetween(const T& actual, const T& lower, const T& upper) {
        if (actual < lower) return false;
        return actual < upper;
    }

    // The in-place shuffle from the back, on the engine's generator; a list of 0 or 1 elements draws nothing.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        int n = static_cast<int>(list.size());
        while (n > 1) {
            const int k = Engine::Random::Range(0, n);
            --n;
            using std::swap;
            swap(list[static_cast<std::size_t>(k)], list[static_cast<std::size_t>(n)]);
        }
    }

    // True for a missing text or one with no characters.
    static bool IsNullOrEmpty(const char* s) { return s == nullptr || *s == '\0'; }
    static bool IsNullOrEmpty(std::string_view s) { return s.empty(); }
};
