// Event: a list of delegate listeners. Adding one twice keeps both; removing takes off one copy, the last added;
// invoking runs over a snapshot, so a listener may add or remove listeners while it runs.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/Delegate.h"

namespace Engine {

template <class... Args>
class Event {
public:
    using Listener = Delegate<void(Args...)>;

    void AddListener(Listener listener) {
        if (listener) _listeners.push_back(std::move(listener));
    }

    // Returns whether a copy was found.
    bool RemoveListener(const Listener& listener) {
        for (auto it = _listeners.rbegin(); it != _listeners.rend(); ++it)
            if (*it == listener) {
                _listeners.erase(std::next(it).base());
                return true;
            }
        return false;
    }

    Event& operator+=(Listener listener) {
        AddListener(std::move(listener));
        return *this;
    }
    Event& operator-=(const Listener& listener) {
        RemoveListener(listener);
        return *this;
    }

    void Invoke(Args... args) const {
        const std::vector<Listener> snapshot = _listeners;
        for (const Listener& listener : snapshot) listener(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

    void RemoveAllListeners() { _listeners.clear(); }
    int count() const { return static_cast<int>(_listeners.size()); }
    bool empty() const { return _listeners.empty(); }
    bool Contains(const Listener& listener) const {
        return std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end();
    }

private:
    std::vector<Listener> _listeners;
};

}  // namespace Engine
