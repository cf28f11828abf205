// TupleFactory: the class-wide makers of tuples of two, three or four values.
#pragma once

#include <memory>
#include <utility>

#include "framework/Tuple.h"

// Named apart from Tuple because C++ cannot hold a plain class and a class template of one name in one scope.
class TupleFactory {
public:
    template <class T1, class T2>
    static std::shared_ptr<Tuple<T1, T2>> New(T1 first, T2 second) {
        return std::make_shared<Tuple<T1, T2>>(std::move(first), std::move(second));
    }
    template <class T1, class T2, class T3>
    static std::shared_ptr<Tuple<T1, T2, T3>> New(T1 first, T2 second, T3 third) {
        return std::make_shared<Tuple<T1, T2, T3>>(std::move(first), std::move(second), std::move(third));
    }
    template <class T1, class T2, class T3, class T4>
    static std::shared_ptr<Tuple<T1, T2, T3, T4>> New(T1 first, T2 second, T3 third, T4 fourth) {
        return std::make_shared<Tuple<T1, T2, T3, T4>>(std::move(first), std::move(second), std::move(third),
                                                       std::move(fourth));
    }
};
