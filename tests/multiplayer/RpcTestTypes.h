// Components with remote-callable methods for the multiplayer tests; each call is recorded with its sender.
#pragma once

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerView.h"

namespace Testing {

using PlayerPtr = std::shared_ptr<MultiplayerPlayer>;

// Turns remote calls into text that a test can compare. A handler passes its name and arguments to
// Record, which appends one entry to the list behind Calls(), along with the sender and the
// component that ran. The Type() functions describe the handlers to the engine with the rule on
// who may call them, and RegisterRpcTestTypes registers these descriptions. The list is shared by
// the whole process and is not emptied here, so a test that compares it as a whole has to clear it
// first.
struct RecordedCall {
    std::string call;  // name and arguments, "OnRemoteHostOnly(7)"
    PlayerPtr sender;
    std::string object;
    // Tells apart components on the same object. It does not own the component, so it must not be
    // followed once that is destroyed.
    const Engine::Component* component = nullptr;
};

inline std::vector<RecordedCall>& Calls() {
    // A static inside an inline function is one object for the whole program, so test files that
    // include this header share the list.
    static std::vector<RecordedCall> calls;
    return calls;
}

class RecordingBehaviour : public Engine::Behaviour {
protected:
    template <class... Values>
    void Record(const std::string& name, const Values&... values) {
        std::ostringstream text;
        text << name << '(';
        // Keeps the comma away from the first value: values 1 and 2 give "OnRemotePair(1, 2)", and
        // no values give "OnRemotePing()". Flags appear as 1 or 0, since the stream is not
        // switched to words.
        bool first = true;
        ((text << (first ? "" : ", ") << values, first = false), ...);
        text << ')';
        // The sender is read at this moment, so Record has to be called from within the handler
        // itself.
        Calls().push_back({text.str(), MultiplayerView::sender(), sceneObject()->name(), this});
    }
};

class RpcProbeBase : public RecordingBehaviour {
public:
    void OnRemoteBaseCall() { Record("OnRemoteBaseCall"); }

    static const Engine::TypeInfo& Type() {
        // Behaviour is named as the parent because the recording class in between declares no
        // description of its own.
        static const auto info =
            Engine::TypeInfo::Define<RpcProbeBase, Engine::Behaviour>("RpcProbeBase")
                .Remote("OnRemoteBaseCall", &RpcProbeBase::OnRemoteBaseCall, Engine::CallableBy::Anyone);
        return info;
    }
};

class RpcProbe : public RpcProbeBase {
public:
    void OnRemotePing() { Record("OnRemotePing"); }
    void OnRemoteHostOnly(int value) { Record("OnRemoteHostOnly", value); }
    void OnRemoteOwnerOnly(bool flag) { Record("OnRemoteOwnerOnly", flag); }
    void OnRemoteEverything(bool b, char16_t c, std::int16_t s, int i, float f, Engine::Vector3 v, Engine::Quaternion q,
                            const PlayerPtr& p, std::string text) {
        // The character is cast to print as its code, and the vector and quaternion are split into
        // numbers, so the whole call fits one string. A null player is written as -1.
        Record("OnRemoteEverything", b, static_cast<int>(c), s, i, f, v.x, v.y, v.z, q.x, q.y, q.z, q.w,
               p ? p->playerIndex : -1, text);
    }
    // An enumeration sent as an int, 0 to 2, and a name of at most 8 bytes.
    void OnRemoteSetMode(int mode, std::string name) { Record("OnRemoteSetMode", mode, name); }
    void OnRemotePair(int a, int b) { Record("OnRemotePair", a, b); }
    // Registered under the same name as the overload above but recorded as OnRemotePairFloat, so a
    // test can tell which of the two was chosen.
    void OnRemotePair(int a, float b) { Record("OnRemotePairFloat", a, b); }
    void OnRemoteDouble(double d) { Record("OnRemoteDouble", d); }
    void OnRemotePlayer(PlayerPtr p) { Record("OnRemotePlayer", p ? p->playerIndex : -1); }
    // Calls on through the view, as a handler that answers everyone would.
    void OnRemoteRelay() {
        Record("OnRemoteRelay");
        GetComponent<MultiplayerView>()->RPC("OnRemotePing", RemoteCallMode::All);
        // Recorded after the nested call, so the list shows whether the ping ran before the relay
        // finished, and whether the relay's own sender was still in place afterwards.
        Record("OnRemoteRelayDone");
    }

    static const Engine::TypeInfo& Type() {
        using Self = RpcProbe;
        using Engine::CallableBy;
        // The braces after OnRemoteSetMode hold argument position, minimum and maximum: argument 0
        // lies in 0 to 2, and argument 1 has at most 8 bytes. The casts on OnRemotePair are
        // required, because the plain name stands for two functions and the compiler could not
        // choose.
        static const auto info =
            Engine::TypeInfo::Define<Self, RpcProbeBase>("RpcProbe")
                .Remote("OnRemotePing", &Self::OnRemotePing, CallableBy::Anyone)
                .Remote("OnRemoteHostOnly", &Self::OnRemoteHostOnly, CallableBy::Host)
                .Remote("OnRemoteOwnerOnly", &Self::OnRemoteOwnerOnly, CallableBy::Owner)
                .Remote("OnRemoteEverything", &Self::OnRemoteEverything, CallableBy::Anyone)
                .Remote("OnRemoteSetMode", &Self::OnRemoteSetMode, CallableBy::Anyone, {{0, 0, 2}, {1, 0, 8}})
                .Remote("OnRemotePair", static_cast<void (Self::*)(int, int)>(&Self::OnRemotePair), CallableBy::Anyone)
                .Remote("OnRemotePair", static_cast<void (Self::*)(int, float)>(&Self::OnRemotePair),
                        CallableBy::Anyone)
                .Remote("OnRemoteDouble", &Self::OnRemoteDouble, CallableBy::Anyone)
                .Remote("OnRemotePlayer", &Self::OnRemotePlayer, CallableBy::Anyone)
                .Remote("OnRemoteRelay", &Self::OnRemoteRelay, CallableBy::Anyone);
        return info;
    }
};

// A second networked component on the same object: its methods come after the first one's.
class SecondProbe : public RecordingBehaviour {
public:
    void OnRemoteSecond() { Record("OnRemoteSecond"); }

    static const Engine::TypeInfo& Type() {
        static const auto info =
            Engine::TypeInfo::Define<SecondProbe, Engine::Behaviour>("SecondProbe")
                .Remote("OnRemoteSecond", &SecondProbe::OnRemoteSecond, Engine::CallableBy::Anyone);
        return info;
    }
};

// A test component added to this header needs its line here too; the base stands before the type
// that names it as its parent.
inline void RegisterRpcTestTypes() {
    Engine::RegisterType<RpcProbeBase>();
    Engine::RegisterType<RpcProbe>();
    Engine::RegisterType<SecondProbe>();
}

}  // namespace Testing
