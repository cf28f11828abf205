// Routines as C++20 coroutines: Enumerator (a resumable sequence a caller can also step by hand), the wait
// instructions it yields, and Coroutine (the handle of a routine the engine runs on a behaviour).
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace Engine {

class AsyncOperation;
class Enumerator;

namespace Detail {
struct CoroutineState;
struct EnumeratorFrame;
}  // namespace Detail

// Waits the seconds on the scaled clock: frozen while the time scale is 0.
struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
};
// Waits until after the next physics step's FixedUpdate.
struct WaitForFixedUpdate {};
// Waits until the end of the current frame, after rendering.
struct WaitForEndOfFrame {};

// The handle of a routine running on a behaviour; yielding it waits until that routine has finished (or was
// stopped). A default handle is null.
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(std::shared_ptr<Detail::CoroutineState> state) : _state(std::move(state)) {}
    explicit operator bool() const { return _state != nullptr; }
    bool operator==(const Coroutine& other) const { return _state == other._state; }
    // Finished or stopped; a null handle counts as done.
    bool isDone() const;
    const std::string& name() const;
    const std::shared_ptr<Detail::CoroutineState>& state() const { return _state; }

private:
    std::shared_ptr<Detail::CoroutineState> _state;
};

// A resumable sequence. Copies share one sequence. A default Enumerator is null.
class Enumerator {
public:
    struct promise_type;

    Enumerator() = default;
    explicit operator bool() const { return _frame != nullptr; }
    bool operator==(const Enumerator& other) const { return _frame == other._frame; }

    // Runs the sequence to its next yield; false once it has finished (or raised an error, which is logged).
    bool MoveNext();
    // What the last step yielded.
    const class YieldValue& Current() const;
    bool isDone() const;
    // The name of the function that made the sequence.
    const char* name() const;

private:
    explicit Enumerator(std::shared_ptr<Detail::EnumeratorFrame> frame) : _frame(std::move(frame)) {}
    std::shared_ptr<Detail::EnumeratorFrame> _frame;
};

// One yielded wait instruction: nothing or any plain value means the next frame.
class YieldValue {
public:
    enum class Kind { NextFrame, Seconds, FixedUpdate, EndOfFrame, Routine, Async, Nested };

    YieldValue() = default;
    YieldValue(std::nullptr_t) {}
    YieldValue(WaitForSeconds wait) : _kind(Kind::Seconds), _seconds(wait.seconds) {}
    YieldValue(WaitForFixedUpdate) : _kind(Kind::FixedUpdate) {}
    YieldValue(WaitForEndOfFrame) : _kind(Kind::EndOfFrame) {}
    YieldValue(Coroutine routine) : _kind(routine ? Kind::Routine : Kind::NextFrame), _routine(std::move(routine)) {}
    YieldValue(std::shared_ptr<AsyncOperation> operation)
        : _kind(operation ? Kind::Async : Kind::NextFrame), _async(std::move(operation)) {}
    YieldValue(Enumerator nested) : _kind(nested ? Kind::Nested : Kind::NextFrame), _nested(std::move(nested)) {}

    Kind kind() const { return _kind; }
    float seconds() const { return _seconds; }
    const Coroutine& routine() const { return _routine; }
    const std::shared_ptr<AsyncOperation>& async() const { return _async; }
    const Enumerator& nested() const { return _nested; }

private:
    Kind _kind = Kind::NextFrame;
    float _seconds = 0;
    Coroutine _routine;
    std::shared_ptr<AsyncOperation> _async;
    Enumerator _nested;
};

struct Enumerator::promise_type {
    // Takes no argument a coroutine could pass, so the promise is always built by its defaults and the function's
    // name is that of the coroutine, whatever its parameters.
    struct NameTag {
        explicit NameTag() = default;
    };

    YieldValue current;
    std::exception_ptr error;
    const char* function;

    explicit promise_type(NameTag = NameTag(), const char* fn = __builtin_FUNCTION()) : function(fn) {}
    Enumerator get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    template <class T>
    std::suspend_always yield_value(T&& value) {
        using D = std::decay_t<T>;
        if constexpr (std::is_constructible_v<YieldValue, T&&> && !std::is_arithmetic_v<D> && !std::is_pointer_v<D>)
            current = YieldValue(std::forward<T>(value));
        else
            current = YieldValue();  // any plain value waits one frame
        return {};
    }
};

namespace Detail {

struct EnumeratorFrame {
    explicit EnumeratorFrame(std::coroutine_handle<Enumerator::promise_type> h) : handle(h) {}
    ~EnumeratorFrame() {
        if (handle) handle.destroy();
    }
    EnumeratorFrame(const EnumeratorFrame&) = delete;
    EnumeratorFrame& operator=(const EnumeratorFrame&) = delete;
    std::coroutine_handle<Enumerator::promise_type> handle;
    bool running = false;
};

}  // namespace Detail

inline Enumerator Enumerator::promise_type::get_return_object() {
    return Enumerator(std::make_shared<Detail::EnumeratorFrame>(
        std::coroutine_handle<promise_type>::from_promise(*this)));
}

}  // namespace Engine
