// Subject: a list of callbacks notified together with one value (the observer pattern).
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "engine/core/Delegate.h"

namespace Framework {

// The list must not change while a notification runs: attaching or detaching from inside a callback makes Notify
// fail with std::logic_error after that callback returns, the one exception this type throws.
template <class T>
class Subject {
public:
    // Two callbacks of the same method of the same object are equal.
    using nFunc = Engine::Delegate<void(T notifyEvent)>;
    // For users that hand attach and detach operations around; Subject itself does not use them.
    using AttachFunc = Engine::Delegate<void(nFunc)>;
    using DetachFunc = Engine::Delegate<void(nFunc)>;

    // A callback equal to one already attached is not added again.
    void Attach(nFunc func) {
        if (std::find(m_attachedFunctions.begin(), m_attachedFunctions.end(), func) != m_attachedFunctions.end())
            return;
        m_attachedFunctions.push_back(std::move(func));
        ++_version;
    }

    void Detach(const nFunc& func) {
        auto it = std::find(m_attachedFunctions.begin(), m_attachedFunctions.end(), func);
        if (it == m_attachedFunctions.end()) return;
        m_attachedFunctions.erase(it);
        ++_version;
    }

    // Calls each callback in the order attached. Walks by position over the live list and checks after every
    // callback that the list is unchanged, so a change is reported instead of reading moved storage.
    void Notify(T notifyEvent) {
        const std::uint64_t version = _version;
        for (std::size_t i = 0; i < m_attachedFunctions.size(); ++i) {
            const nFunc func = m_attachedFunctions[i];
            func(notifyEvent);
            if (_version != version)
                throw std::logic_error("Collection was modified; enumeration operation may not execute.");
        }
    }

private:
    std::vector<nFunc> m_attachedFunctions;
    std::uint64_t _version = 0;  // bumped by every change to the list
};

}  // namespace Framework
