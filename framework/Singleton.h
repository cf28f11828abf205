// Singleton: base of plain class-wide objects, made with their default constructor on first use.
#pragma once

#include <memory>

#include "engine/core/EngineLoop.h"

template <class T>
class Singleton {
public:
    // A derived class with a private default constructor makes Singleton<T> its friend.
    static T& instance() {
        if (!_instance) {
            static const bool resetAdded = (Engine::EngineLoop::AddReset([] { _instance.reset(); }), true);
            (void)resetAdded;
            _instance.reset(new T());
        }
        return *_instance;
    }

protected:
    Singleton() = default;

private:
    // Dropped at each engine start, so every run begins with a fresh object.
    static inline std::unique_ptr<T> _instance;
};
