// Routines: stepping an Enumerator and reading a running routine's state.
#include "engine/core/Coroutine.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"

namespace Engine {

using Detail::CoroutineState;

// Steps the coroutine frame that copies of an Enumerator share, and reads what the body left in
// its promise. MoveNext resumes the body up to its next yield, and Current then returns the value
// stored there. A null Enumerator or Coroutine counts as done and has an empty name.
bool Enumerator::MoveNext() {
    if (!_frame || !_frame->handle || _frame->handle.done()) return false;
    // Resuming a coroutine that is not suspended is undefined behaviour, so a body calling
    // MoveNext on itself is turned away.
    FAIL_IF_V(_frame->running, false, "A routine cannot step itself");
    _frame->running = true;
    _frame->handle.resume();
    _frame->running = false;
    auto& promise = _frame->handle.promise();
    if (promise.error) {
        std::exception_ptr error = promise.error;
        // Cleared so the error is logged once; the coroutine is now at its final suspend, and
        // later calls return false at the top.
        promise.error = nullptr;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Debug::LogError(std::string("Routine ") + promise.function + " failed: " + e.what());
        } catch (...) {
            Debug::LogError(std::string("Routine ") + promise.function + " failed");
        }
        return false;
    }
    return !_frame->handle.done();
}

const YieldValue& Enumerator::Current() const {
    static const YieldValue none;
    return _frame && _frame->handle ? _frame->handle.promise().current : none;
}

bool Enumerator::isDone() const { return !_frame || !_frame->handle || _frame->handle.done(); }

const char* Enumerator::name() const { return _frame && _frame->handle ? _frame->handle.promise().function : ""; }

bool Coroutine::isDone() const { return !_state || _state->finished || _state->killed; }

const std::string& Coroutine::name() const {
    static const std::string none;
    return _state ? _state->name : none;
}

}  // namespace Engine
