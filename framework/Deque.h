// Deque: a double-ended queue in a ring buffer that also offers the usual list operations.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>
#include <stdexcept>
#include <vector>

#include "framework/DebugUtils.h"
#include "framework/GenericExtensions.h"

namespace Framework {

// Misuse fails the call with a standard exception, as in the framework's other generic helpers (the rest of the game
// logs and answers neutrally): std::logic_error "Deque is empty." (removing from an empty deque), "Item not found."
// (IndexOf of an absent item) and on restarting an enumerator; std::out_of_range naming "position" (the indexer) or
// "index" (RemoveAt, Insert); std::invalid_argument for a negative capacity or a CopyTo target that is too short.
//
// Walking is by position and re-reads the count at every step, so items added to the tail while walking are also
// visited and no change can leave a walker pointing at freed storage.
template <class T>
class Deque {
public:
    static constexpr int Min_Capacity = 4;

    // Yields the items by position from 0, reading the count anew before each step.
    class Enumerator {
    public:
        explicit Enumerator(const Deque& deque) : _deque(&deque) {}
        bool MoveNext() {
            if (_position + 1 >= _deque->Count()) return false;
            ++_position;
            return true;
        }
        const T& Current() const { return (*_deque)[_position]; }
        [[noreturn]] void Reset() { throw std::logic_error("Restarting a Deque enumerator is not supported."); }

    private:
        const Deque* _deque;
        int _position = -1;
    };

    // For range-for: an end that compares by the live count, so items added while walking are reached too.
    template <class D, class R>
    class PositionIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using reference = R;

        PositionIterator() = default;
        PositionIterator(D* deque, int position) : _deque(deque), _position(position) {}
        R operator*() const { return (*_deque)[_position]; }
        PositionIterator& operator++() {
            ++_position;
            return *this;
        }
        PositionIterator operator++(int) {
            PositionIterator before = *this;
            ++_position;
            return before;
        }
        // Any iterator that has run past the live count equals the end.
        bool operator==(const PositionIterator& other) const { return Key() == other.Key(); }

    private:
        int Key() const { return !_deque || _position >= _deque->Count() ? -1 : _position; }
        D* _deque = nullptr;
        int _position = 0;
    };
    using iterator = PositionIterator<Deque, T&>;
    using const_iterator = PositionIterator<const Deque, const T&>;

    Deque() : Deque(Min_Capacity) {}
    // No minimum is applied: a capacity of 0 grows to 4 on the first addition.
    explicit Deque(int capacity) {
        if (capacity < 0) throw std::invalid_argument("capacity");
        _capacity = capacity;
        _data.assign(static_cast<std::size_t>(capacity), T{});
    }
    // The capacity is the collection's count; the items are added to the tail in order.
    template <class Collection>
    requires requires(const Collection& c) {
        std::begin(c);
        std::size(c);
    }
    explicit Deque(const Collection& collection) : Deque(static_cast<int>(std::size(collection))) {
        for (const auto& item : collection)
            AddToTail(item);
    }

    int Count() const { return _count; }
    int Capacity() const { return _capacity; }
    // Never below 4 nor below the number of items; the items move to the start of a new array.
    void Capacity(int value) {
        const int length = std::max({value, _count, Min_Capacity});
        std::vector<T> data(static_cast<std::size_t>(length), T{});
        for (int i = 0; i < _count; ++i)
            data[static_cast<std::size_t>(i)] = std::move(_data[Slot(i)]);
        _data = std::move(data);
        _head = 0;
        _capacity = length;
    }
    bool IsReadOnly() const { return false; }

    void AddToTail(const T& item) {
        if (_count + 1 > _capacity) Capacity(_capacity * 2);
        _data[Slot(_count)] = item;
        ++_count;
    }
    void Add(const T& item) { AddToTail(item); }
    void AddToHead(const T& item) {
        if constexpr (NullableValue<T>) {
            if (item == nullptr) DebugUtils::LogDebug("Adding null object");
        }
        if (_count + 1 > _capacity) Capacity(_capacity * 2);
        if (_count > 0) _head = (_head - 1 + _capacity) % _capacity;
        _data[static_cast<std::size_t>(_head)] = item;
        ++_count;
    }

    T RemoveFromHead() {
        if (_count == 0) throw std::logic_error("Deque is empty.");
        T item = std::move(_data[static_cast<std::size_t>(_head)]);
        _data[static_cast<std::size_t>(_head)] = T{};
        _head = (_head + 1) % _capacity;
        --_count;
        return item;
    }
    T RemoveFromTail() {
        if (_count == 0) throw std::logic_error("Deque is empty.");
        const std::size_t last = Slot(_count - 1);
        T item = std::move(_data[last]);
        _data[last] = T{};
        --_count;
        return item;
    }

    // The default value on an empty deque.
    T PeekHead() const { return _count == 0 ? T{} : _data[static_cast<std::size_t>(_head)]; }
    T PeekTail() const { return _count == 0 ? T{} : _data[Slot(_count - 1)]; }

    T& operator[](int position) {
        CheckPosition(position);
        return _data[Slot(position)];
    }
    const T& operator[](int position) const {
        CheckPosition(position);
        return _data[Slot(position)];
    }

    std::vector<T> ToArray() const {
        std::vector<T> array(static_cast<std::size_t>(_count), T{});
        CopyTo(array, 0);
        return array;
    }
    // The run from the head to the array's end, then the run that wrapped to its start.
    void CopyTo(std::span<T> array, int arrayIndex) const {
        if (arrayIndex < 0 || static_cast<std::size_t>(arrayIndex) + static_cast<std::size_t>(_count) > array.size())
            throw std::invalid_argument("arrayIndex");
        if (_count == 0) return;
        const int firstRun = std::min(_count, _capacity - _head);
        std::copy_n(_data.begin() + _head, firstRun, array.begin() + arrayIndex);
        std::copy_n(_data.begin(), _count - firstRun, array.begin() + arrayIndex + firstRun);
    }

    // Closes the gap on the side that needs no wrap: a slot in the wrapped part pulls the later items toward the
    // head; any other slot pushes the earlier items toward the tail and moves the head on.
    T RemoveAt(int index) {
        if (index < 0 || index >= _count) throw std::out_of_range("index");
        const int slot = static_cast<int>(Slot(index));
        T item = std::move(_data[static_cast<std::size_t>(slot)]);
        if (slot < _head) {
            const int last = static_cast<int>(Slot(_count - 1));
            for (int s = slot; s < last; ++s)
                _data[static_cast<std::size_t>(s)] = std::move(_data[static_cast<std::size_t>(s + 1)]);
            _data[static_cast<std::size_t>(last)] = T{};
        } else {
            for (int s = slot; s > _head; --s)
                _data[static_cast<std::size_t>(s)] = std::move(_data[static_cast<std::size_t>(s - 1)]);
            _data[static_cast<std::size_t>(_head)] = T{};
            _head = (_head + 1) % _capacity;
        }
        --_count;
        return item;
    }

    // Insert(Count(), item) is AddToTail(item).
    void Insert(int index, const T& item) {
        if (index < 0 || index > _count) throw std::out_of_range("index");
        if (_count + 1 > _capacity) Capacity(_capacity * 2);
        for (int i = _count; i > index; --i)
            _data[Slot(i)] = std::move(_data[Slot(i - 1)]);
        _data[Slot(index)] = item;
        ++_count;
    }

    // The capacity stays.
    void Clear() {
        std::fill(_data.begin(), _data.end(), T{});
        _head = 0;
        _count = 0;
    }

    bool Contains(const T& item) const { return Find(item) >= 0; }
    bool Remove(const T& item) {
        const int index = Find(item);
        if (index < 0) return false;
        RemoveAt(index);
        return true;
    }
    int IndexOf(const T& item) const {
        const int index = Find(item);
        if (index < 0) throw std::logic_error("Item not found.");
        return index;
    }

    Enumerator GetEnumerator() const { return Enumerator(*this); }
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, -1); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, -1); }

private:
    std::size_t Slot(int position) const { return static_cast<std::size_t>((_head + position) % _capacity); }
    void CheckPosition(int position) const {
        if (position < 0 || position >= _count) throw std::out_of_range("position");
    }
    int Find(const T& item) const {
        for (int i = 0; i < _count; ++i)
            if (_data[Slot(i)] == item) return i;
        return -1;
    }

    int _head = 0;      // array index of the first item
    int _capacity = 0;  // length of the array
    int _count = 0;
    std::vector<T> _data;  // slots outside the items hold T's default value
};

}  // namespace Framework
