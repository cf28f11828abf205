// Scheduler: runs the routines of behaviours: the first step inside StartCoroutine, then each step when what it
// yielded allows. Engine-internal; game code uses Behaviour::StartCoroutine and the Coroutine handle.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace Engine {

class Behaviour;
class World;

namespace Detail {

struct CoroutineState {
    Ref<Behaviour> host;
    std::vector<Enumerator> stack;  // the routine and the nested sequences it yielded; the top runs
    std::string name;
    YieldValue::Kind wait = YieldValue::Kind::NextFrame;
    int waitFrame = 0;              // the frame in which the wait began
    long long waitFixedStep = 0;    // the fixed step in which the wait began
    double resumeAt = 0;            // scaled time, for WaitForSeconds
    std::shared_ptr<AsyncOperation> async;
    std::vector<std::weak_ptr<CoroutineState>> waiters;  // routines waiting for this one
    bool awaitedEnded = false;      // the routine this one waits for was stopped
    bool finished = false;
    bool killed = false;
    bool running = false;
};

}  // namespace Detail

class Scheduler {
public:
    explicit Scheduler(World& world) : _world(world) {}

    Coroutine Start(Behaviour* host, Enumerator routine, std::string name);
    void Stop(const std::shared_ptr<Detail::CoroutineState>& state);
    void StopAll(Behaviour* host);

    // The passes of the frame: after each fixed step's FixedUpdate, after the Updates, at the end of the frame.
    void RunFixedPass();
    void RunUpdatePass();
    void RunEndOfFramePass();

    void StopEverything();

private:
    void Resume(const std::shared_ptr<Detail::CoroutineState>& state);
    void Advance(Detail::CoroutineState& state);
    void SetWait(Detail::CoroutineState& state, const YieldValue& value);
    void Finish(const std::shared_ptr<Detail::CoroutineState>& state);
    bool IsDue(const Detail::CoroutineState& state, int frame) const;
    void Prune();

    World& _world;
    std::vector<std::shared_ptr<Detail::CoroutineState>> _all;  // start order
    std::shared_ptr<Detail::CoroutineState> _self;  // the state being advanced, so its step can wait on others
    long long _fixedStep = 0;
    bool _pruneNeeded = false;
};

}  // namespace Engine
