// The local peer's room client and the in-process service behind it.
#include "engine/network/RoomService.h"

#include "engine/core/EngineLoop.h"
#include "engine/network/InProcessRoomService.h"
#include "engine/network/RelayRoomClient.h"

namespace Engine {

namespace {
// Holds one process-wide state behind the static service functions and picks the client the game
// talks to: an installed one first, otherwise a default client added to the in-process service.
// Both are created on first use and kept until Reset.
struct State {
    std::unique_ptr<InProcessRoomService> inProcess;
    std::shared_ptr<RoomClient> defaultClient;
    std::shared_ptr<RoomClient> installed;
};
State& TheState() {
    static State state;
    return state;
}
}  // namespace

InProcessRoomService& RoomService::inProcess() {
    State& state = TheState();
    if (!state.inProcess) state.inProcess = std::make_unique<InProcessRoomService>();
    return *state.inProcess;
}

// An installed client hides the default one without destroying it, so installing null brings the
// same default back.
RoomClient& RoomService::client() {
    State& state = TheState();
    if (state.installed) return *state.installed;
    if (!state.defaultClient) state.defaultClient = inProcess().AddClient();
    return *state.defaultClient;
}

void RoomService::Install(std::shared_ptr<RoomClient> client) { TheState().installed = std::move(client); }

std::string RoomService::TrafficLine() {
    // The cast gives null when nothing is installed or the installed client is of another type;
    // both cases fall through to the in-process line.
    if (const auto* relay = dynamic_cast<const RelayRoomClient*>(TheState().installed.get()))
        return RelayRoomClient::TrafficLine(relay->traffic());
    return "network: the in-process room service put nothing on a wire";
}

void RoomService::Reset() {
    State& state = TheState();
    // Clients are released before the service that made the default one; the next client() call
    // builds both afresh.
    state.installed.reset();
    state.defaultClient.reset();
    state.inProcess.reset();
    applicationPause = {};
    internetReachable = true;
}

}  // namespace Engine
