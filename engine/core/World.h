// World: the running engine's state (objects, scenes, queues) and the operations on it. Engine-internal: game code
// reaches it through SceneObject, Component, Behaviour, Object and EngineLoop.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Argument.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"

namespace Engine {

class Scheduler;
class TypeInfo;
struct MessageInfo;

namespace Detail {

// A list that keeps its first N entries inside itself, so the short receiver lists of a message need no heap.
template <class T, std::size_t N>
class SmallList {
public:
    SmallList() = default;
    SmallList(const SmallList&) = delete;
    SmallList& operator=(const SmallList&) = delete;

    void push_back(const T& value) {
        if (!_spilled && _size < N) {
            _inline[_size++] = value;
            return;
        }
        if (!_spilled) {
            _heap.assign(_inline.begin(), _inline.begin() + static_cast<std::ptrdiff_t>(_size));
            _spilled = true;
        }
        _heap.push_back(value);
        ++_size;
    }
    void pop_back() {
        if (_spilled) _heap.pop_back();
        --_size;
    }
    T& back() { return data()[_size - 1]; }
    bool empty() const { return _size == 0; }
    std::size_t size() const { return _size; }
    T* begin() { return data(); }
    T* end() { return data() + _size; }

private:
    T* data() { return _spilled ? _heap.data() : _inline.data(); }

    std::array<T, N> _inline;  // not cleared: only the first _size entries are ever read
    std::vector<T> _heap;
    std::size_t _size = 0;
    bool _spilled = false;
};

}  // namespace Detail

class World {
    friend class SceneObject;

public:
    static constexpr int AssetStoreScene = 1;
    static constexpr int PersistentScene = 2;

    struct SceneRecord {
        int handle = 0;
        std::string name;
        bool loaded = false;
    };

    // The running engine's world, or null.
    static World* current() { return _current; }
    static World& Get();

    explicit World(const EngineSettings& settings);
    ~World();

    const EngineSettings& settings() const { return _settings; }
    Scheduler& scheduler() { return *_scheduler; }

    // Objects.
    SceneObject* CreateObject(std::string name, int scene);
    void OnComponentAttached(Component* component);
    void Destroy(Object* object);
    void DestroyImmediate(Object* object);
    void DontDestroyOnLoad(SceneObject* object);
    SceneObject* Instantiate(const SceneObject* original, const Vector3* position, const Quaternion* rotation,
                             Transform* parent, bool worldPositionStays);
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return _objects; }
    // The components of scene objects (templates left out; inactive objects only when asked) whose own type's
    // number lies in the range, and every component of an unregistered type; every component when the range is
    // empty. In AllSceneComponents's order. Costs in proportion to the components of those types, not to the world.
    std::vector<Component*> ComponentsInTypeRange(Detail::TypeRange range, bool includeInactive);

    // Activation: brings each component of the object's subtree in line with its active and enabled state.
    void RefreshSubtree(SceneObject* root);
    void OnEnabledChanged(Behaviour* behaviour);

    // Messages: the name comes with its id (NoMessageName reaches nobody) and its text for error lines.
    bool Deliver(SceneObject* object, std::string_view name, int nameId, const Argument& argument);
    static void ReportNoReceiver(std::string_view name);

    // Scenes.
    int activeScene() const { return _activeScene; }
    const SceneRecord* FindScene(int handle) const;
    int CreateScene(std::string name);
    bool IsFindable(const SceneObject* object) const;
    // The scene whose builder is running: its objects wake together when it returns.
    static int buildingScene() { return _buildingScene; }
    void QueueSceneLoad(std::string name, LoadSceneMode mode, std::shared_ptr<AsyncOperation> operation);
    Event<Scene, LoadSceneMode>& sceneLoaded() { return _sceneLoaded; }
    static void SetSceneOf(SceneObject* object, int scene) { object->_scene = scene; }

    // The frame.
    void RunFrame(float realSeconds);
    void AddPhaseHook(FramePhase phase, std::function<void()> hook);
    void Shutdown();
    bool isShuttingDown() const { return _shuttingDown; }

    // The object whose component's code runs now (the innermost frame call, message or routine), or null.
    SceneObject* executingObject() const { return _executing ? _executing->owner : nullptr; }

    // Runs game code of a component, so destruction asked of its object waits for the call to return and an
    // escaping exception is logged rather than tearing the frame down.
    // What runs is kept as a chain of frames on the C++ stack, innermost first. The outer frame is restored from a
    // local rather than read back from the frame, which the processor would wait for.
    // Always in place: a call of its own would cost a one-receiver message a fifth of its time.
    template <class F>
    [[gnu::always_inline]] void Call(Component* component, F&& f) {
        CallFrame* const outer = _executing;
        CallFrame frame{component->sceneObject(), outer};
        _executing = &frame;
        try {
            f();
        } catch (const std::exception& e) {
            LogException(component, e.what());
        } catch (...) {
            LogException(component, "unknown exception");
        }
        _executing = outer;
        if (!outer && !_deferredImmediate.empty()) FlushDeferredImmediate();
    }

private:
    void RunPhase(FramePhase phase);
    void RunStarts();
    void RunFixedSteps(float scaledSeconds);
    template <int List, void (Behaviour::*Method)()>
    void CallStarted();
    void RunDestroyQueue();
    void Compact();
    void RealDestroy(SceneObject* object);
    void RealDestroy(Component* component);
    void DestroyCallbacks(Component* component);
    void Free(SceneObject* object);
    bool IsExecutingInside(const SceneObject* object) const;
    void FlushDeferredImmediate();
    void RefreshObject(SceneObject* object);
    void AddBehaviour(Behaviour* behaviour);
    void RemoveBehaviour(Behaviour* behaviour);
    void QueueStart(Behaviour* behaviour);
    static void MarkGoing(SceneObject* object);
    void LogException(Component* component, const char* what);
    // One receiver of a message: its argument checked, then called.
    void CallReceiver(Component* c, const MessageInfo& receiver, std::string_view name, const Argument& argument);
    // The object's receivers of the name, from its cache, found and kept there on the first send; the entry holds
    // until the object's components change.
    static const SceneObject::ReceiverEntry& ReceiversOf(SceneObject& object, int nameId);
    static const SceneObject::ReceiverEntry& FindReceivers(SceneObject& object, int nameId);
    static bool ActiveInHierarchy(const SceneObject& object);
    bool DeliverHere(SceneObject* object, std::string_view name, int nameId, const Argument& argument);
    void DeliverToSeveral(SceneObject& object, const SceneObject::ReceiverEntry& entry, std::string_view name,
                          const Argument& argument);
    void ProcessSceneLoads();
    void LoadSceneNow(const std::string& name, LoadSceneMode mode);
    void DestroyRoots(bool (*which)(const SceneObject&));

    struct CallFrame {
        SceneObject* owner;
        CallFrame* outer;
    };

    struct PendingLoad {
        std::string name;
        LoadSceneMode mode;
        std::shared_ptr<AsyncOperation> operation;
        int requestFrame;
    };

    static World* _current;
    static int _buildingScene;
    std::vector<PendingLoad> _pendingLoads;
    Event<Scene, LoadSceneMode> _sceneLoaded;
    EngineSettings _settings;
    std::unique_ptr<Scheduler> _scheduler;
    std::vector<std::unique_ptr<SceneObject>> _objects;  // creation order; null where destroyed until compacted
    std::vector<Behaviour*> _behaviours;                 // creation order; null where destroyed until compacted
    // Every live component by its own type's table (null: unregistered), null where removed until the list is
    // next read; for look-ups by type.
    struct ByType {
        std::vector<Component*> list;
        std::size_t holes = 0;
        void Compact();
    };
    std::unordered_map<const TypeInfo*, ByType> _byType;
    void ListByType(Component* component);
    void UnlistByType(Component* component);
    // Per frame call (FixedUpdate, Update, LateUpdate): the behaviours whose type overrides it, as above.
    std::vector<Behaviour*> _callLists[3];
    std::vector<Ref<Behaviour>> _startQueue;
    std::vector<ObjectHandle> _destroyQueue;
    std::vector<ObjectHandle> _deferredImmediate;
    CallFrame* _executing = nullptr;
    std::vector<SceneRecord> _scenes;
    int _activeScene = 0;
    int _nextScene = 3;
    std::uint64_t _frees = 0;  // counts the frees of components and objects: a walk over a snapshot of raw pointers
                               // looks each up again only once this has moved
    bool _dirty = false;
    bool _shuttingDown = false;
    double _fixedAccumulator = 0;
    std::vector<std::function<void()>> _hooks[static_cast<int>(FramePhase::SceneLoad) + 1];
};

}  // namespace Engine
