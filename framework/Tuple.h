// Tuple: an immutable group of two, three or four values, read as First to Fourth or as x to w.
#pragma once

#include <cstddef>
#include <tuple>
#include <utility>

// A tuple has reference meaning: TupleFactory::New hands out a shared pointer, and two tuples are the same only
// when they are the same object, so there is no comparison of values.
template <class... T>
requires(sizeof...(T) >= 2 && sizeof...(T) <= 4) class Tuple {
public:
    explicit Tuple(T... values) : _values(std::move(values)...) {}

    const auto& First() const { return std::get<0>(_values); }
    const auto& Second() const { return std::get<1>(_values); }
    const auto& Third() const requires(sizeof...(T) >= 3) { return std::get<2>(_values); }
    const auto& Fourth() const requires(sizeof...(T) >= 4) { return std::get<3>(_values); }

    const auto& x() const { return First(); }
    const auto& y() const { return Second(); }
    const auto& z() const requires(sizeof...(T) >= 3) { return Third(); }
    const auto& w() const requires(sizeof...(T) >= 4) { return Fourth(); }

    bool operator==(const Tuple&) const = delete;

private:
    std::tuple<T...> _values;
};
