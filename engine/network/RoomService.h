// RoomService: where the game reaches the networking service: the local peer's client and the application's pause.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/network/RoomClient.h"

namespace Engine {

class InProcessRoomService;

class RoomService {
public:
    // The local peer's client. Unless a client was installed, the first client of a fresh in-process service.
    static RoomClient& client();
    // Makes the client the local peer's one (a relay client, say); none goes back to the in-process default and
    // lets the installed one go. An installed client is not ended by EngineLoop::Shutdown (the objects leaving its
    // room still reach it while they go): whoever installs it ends it after the shutdown, as the runner does, and a
    // new engine starts without it.
    static void Install(std::shared_ptr<RoomClient> client);
    // The in-process service behind the default client, created on first use; tests add scripted members to it.
    static InProcessRoomService& inProcess();

    // Raised with true when the application goes to the background and with false when it comes back.
    static inline Event<bool> applicationPause;

    // Whether the device reaches the internet, as the platform reports it; true until a test or the runner says
    // otherwise (Reset puts it back).
    static inline bool internetReachable = true;

    // The local peer's traffic on the wire against what the game needed, as one line ("network: ..."), when the
    // client is the relay's; for the in-process service, a line saying nothing went on a wire.
    static std::string TrafficLine();

    // A fresh service for a fresh engine.
    static void Reset();
};

}  // namespace Engine
