// The networked view: its registration by id, its list of remote-callable methods, and remote calls sent and received.
#include "multiplayer/MultiplayerView.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <limits>
#include <typeindex>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "multiplayer/IMultiplayerBackend.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerLog.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerSerializable.h"

namespace {

using PlayerPtr = std::shared_ptr<MultiplayerPlayer>;

// The argument and parameter types a remote call carries.
enum class WireType { Bool, Char, Int16, Int32, Float, Vector3, Quaternion, Player, Text, Buffer, Unsupported };

// Matches the exact C++ type, with no conversions: a string literal held as const char* is
// Unsupported, so text has to be passed as std::string. An empty std::any reports void and is
// Unsupported too.
WireType WireTypeOf(std::type_index type) {
    if (type == typeid(bool)) return WireType::Bool;
    if (type == typeid(char16_t)) return WireType::Char;
    if (type == typeid(std::int16_t)) return WireType::Int16;
    if (type == typeid(std::int32_t)) return WireType::Int32;
    if (type == typeid(float)) return WireType::Float;
    if (type == typeid(Engine::Vector3)) return WireType::Vector3;
    if (type == typeid(Engine::Quaternion)) return WireType::Quaternion;
    if (type == typeid(PlayerPtr)) return WireType::Player;
    if (type == typeid(std::string)) return WireType::Text;
    if (type == typeid(MultiplayerBuffer)) return WireType::Buffer;
    return WireType::Unsupported;
}

std::string TypeName(std::type_index type) {
    int status = 0;
    // The demangler allocates its result with malloc, so it is copied into the string and then
    // freed. On failure the raw type name is used, and freeing a null pointer does nothing.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

// A null player, an empty value and a null pointer are all "no argument", which fits no parameter.
bool IsMissing(const std::any& argument) {
    if (!argument.has_value() || argument.type() == typeid(std::nullptr_t)) return true;
    if (const auto* player = std::any_cast<PlayerPtr>(&argument)) return *player == nullptr;
    return false;
}

// The cast throws unless the argument holds exactly T, which the switch in WriteArgument ensures.
// The value is copied because the same Serialize call also serves reading and needs something it
// can write to.
template <class T>
bool WriteAs(MultiplayerBuffer& buffer, const std::any& argument) {
    T value = std::any_cast<T>(argument);
    buffer.Serialize(value);
    return true;
}

// False means nothing was written for this argument; SendToMask then gives up the whole call,
// since the reader would take the next argument's bits for this one.
bool WriteArgument(MultiplayerBuffer& buffer, const std::any& argument) {
    switch (WireTypeOf(argument.type())) {
        case WireType::Bool:
            return WriteAs<bool>(buffer, argument);
        case WireType::Char:
            return WriteAs<char16_t>(buffer, argument);
        case WireType::Int32:
            return WriteAs<std::int32_t>(buffer, argument);
        case WireType::Int16:
            return WriteAs<std::int16_t>(buffer, argument);
        case WireType::Float:
            return WriteAs<float>(buffer, argument);
        case WireType::Quaternion:
            return WriteAs<Engine::Quaternion>(buffer, argument);
        case WireType::Vector3:
            return WriteAs<Engine::Vector3>(buffer, argument);
        case WireType::Player:
            return WriteAs<PlayerPtr>(buffer, argument);
        case WireType::Text:
            return WriteAs<std::string>(buffer, argument);
        case WireType::Buffer:
            return WriteAs<MultiplayerBuffer>(buffer, argument);
        case WireType::Unsupported:
            break;
    }
    return false;
}

// The returned value does not show whether the read succeeded. The caller has to ask
// buffer.readFailed() before using it.
template <class T>
std::any ReadAs(MultiplayerBuffer& buffer) {
    T value{};
    buffer.Serialize(value);
    return value;
}

// An empty value for a parameter type that cannot be read.
std::any ReadArgument(MultiplayerBuffer& buffer, std::type_index type) {
    switch (WireTypeOf(type)) {
        case WireType::Int32:
            return ReadAs<std::int32_t>(buffer);
        case WireType::Bool:
            return ReadAs<bool>(buffer);
        case WireType::Char:
            return ReadAs<char16_t>(buffer);
        case WireType::Int16:
            return ReadAs<std::int16_t>(buffer);
        case WireType::Float:
            return ReadAs<float>(buffer);
        case WireType::Quaternion:
            return ReadAs<Engine::Quaternion>(buffer);
        case WireType::Vector3:
            return ReadAs<Engine::Vector3>(buffer);
        case WireType::Player:
            return ReadAs<PlayerPtr>(buffer);
        case WireType::Text:
            return ReadAs<std::string>(buffer);
        case WireType::Buffer:  // nothing may take a nested buffer from a peer
        case WireType::Unsupported:
            break;
    }
    return {};
}

// Both ends are inside the range. A NaN fails both comparisons, so it counts as out of range
// whatever the limits are.
bool Within(double value, const Engine::RemoteRange& range) {
    return value >= range.min && value <= range.max;
}

// Applies one range to a value according to its type; types without a case here, such as bool and
// player, pass any range.
bool InRange(const std::any& value, const Engine::RemoteRange& range) {
    switch (WireTypeOf(value.type())) {
        case WireType::Char:
            return Within(std::any_cast<char16_t>(value), range);
        case WireType::Int16:
            return Within(std::any_cast<std::int16_t>(value), range);
        case WireType::Int32:
            return Within(std::any_cast<std::int32_t>(value), range);
        case WireType::Float:
            return Within(std::any_cast<float>(value), range);
        case WireType::Text:
            // Text is limited by its length in bytes, not its content: with a range of 1 to 16, an
            // empty string has size 0 and is refused.
            return Within(static_cast<double>(std::any_cast<const std::string&>(value).size()), range);
        case WireType::Vector3: {
            const auto& v = std::any_cast<const Engine::Vector3&>(value);
            // The range applies to each component separately, not to the vector's length: with -10
            // to 10, (9, 9, 9) passes and (0, 11, 0) does not.
            return Within(v.x, range) && Within(v.y, range) && Within(v.z, range);
        }
        case WireType::Quaternion: {
            const auto& q = std::any_cast<const Engine::Quaternion&>(value);
            return Within(q.x, range) && Within(q.y, range) && Within(q.z, range) && Within(q.w, range);
        }
        default:
            return true;
    }
}

const char* CallerRule(Engine::CallableBy rule) {
    switch (rule) {
        case Engine::CallableBy::Host:
            return "the host";
        case Engine::CallableBy::Owner:
            return "the view's owner";
        case Engine::CallableBy::Anyone:
            return "anyone";
    }
    // Reached only by a value outside the enumeration, which MayCall refuses for everyone.
    return "nobody";
}

// One slot shared by SenderScope, which fills it, sender(), which reads it, and ResetStatics,
// which empties it.
PlayerPtr& CurrentSender() {
    static PlayerPtr current;
    return current;
}

// Sets the sender for the length of one call; calls nest when a handler makes a call that runs here too.
class SenderScope {
public:
    // The old sender is saved in the initializer, before the body overwrites it. If a handler
    // running for player 2 makes a call that also runs here, the sender becomes the local player
    // and then goes back to player 2.
    explicit SenderScope(const PlayerPtr& caller) : _previous(CurrentSender()) { CurrentSender() = caller; }
    ~SenderScope() { CurrentSender() = _previous; }
    SenderScope(const SenderScope&) = delete;
    SenderScope& operator=(const SenderScope&) = delete;

private:
    PlayerPtr _previous;
};

// The local participant's bit; the front makes its record with index 0, so that is the bit before it exists.
std::uint32_t LocalPlayerMask() {
    const PlayerPtr local = Multiplayer::player();
    return MultiplayerPlayer::MaskOf(local ? local->playerIndex : 0);
}

}  // namespace

std::map<int, Engine::Ref<MultiplayerView>>& MultiplayerView::viewDictionary() {
    static std::map<int, Engine::Ref<MultiplayerView>> dictionary;
    return dictionary;
}

// A destroyed view still listed under an id counts as absent, so another view may take over the id
// without waiting for the entry to be erased.
MultiplayerView* MultiplayerView::Registered(int id) {
    auto& dictionary = viewDictionary();
    auto it = dictionary.find(id);
    if (it == dictionary.end()) return nullptr;
    MultiplayerView* view = it->second.get();
    return view && !view->isDestroyed() ? view : nullptr;
}

MultiplayerView* MultiplayerView::Find(int id) {
    if (MultiplayerView* view = Registered(id)) return view;
    // A miss lists the whole dictionary, so this look-up suits ids the local code expects to
    // exist; FindReceived writes a single line instead.
    MultiplayerLog::LogDebug("Contents of view dictionary:");
    for (const auto& [registeredID, view] : viewDictionary())
        MultiplayerLog::LogDebug(registeredID, " : ", view ? view->sceneObject()->name() : std::string());
    return nullptr;
}

MultiplayerView* MultiplayerView::FindReceived(int id) {
    if (MultiplayerView* view = Registered(id)) return view;
    MultiplayerLog::LogDebug("No view registered under id ", id);
    return nullptr;
}

// Refers to the shared slot, whose content changes when the running call ends. A handler that
// needs the sender later has to copy the pointer. Outside a call it is null.
const std::shared_ptr<MultiplayerPlayer>& MultiplayerView::sender() {
    return CurrentSender();
}

// Moves the view from its old id to the new one. The new id is stored even when registration is
// refused: if A holds 5 and B is set to 5, B keeps 5 as its id but packets for 5 still reach A. B
// can register when it is next enabled after A has let go.
void MultiplayerView::viewID(int value) {
    MultiplayerLog::LogDebug("Changing View ID on ", sceneObject()->name(), "\t from ", _viewID, " to ", value);
    auto& dictionary = viewDictionary();
    auto it = dictionary.find(_viewID);
    // Erases the entry only if it is this view's own; a view that was refused its id would
    // otherwise remove the rightful holder's entry when it moves on.
    if (it != dictionary.end() && it->second.get() == this) dictionary.erase(it);
    _viewID = value;
    if (value == unallocatedID) return;
    // Another live view keeps the id it holds: this one is reachable by it only once that one lets it go.
    if (MultiplayerView* holder = Registered(value); holder && holder != this) {
        MultiplayerLog::LogError("View ID ", value, " is held by ", holder->sceneObject()->name(), "; ",
                                 sceneObject()->name(), " is not registered under it");
        return;
    }
    // A disabled view is reachable by no id; it registers when it is enabled.
    if (isActiveAndEnabled()) dictionary[value] = this;
}

bool MultiplayerView::isMine() const {
    // Without a connection, every view belongs to the local peer, whatever its owner field says.
    if (Multiplayer::connectionState() == Multiplayer::ConnectionState::Disconnected) return true;
    // The null test matters: with no owner and no local player yet, the two null pointers would
    // compare equal.
    return _owner && _owner == Multiplayer::player();
}

// Sets the starting owner and scope, so a SetScope made before Awake is lost. With no host player
// known at this point the owner is null, and while connected the view is then nobody's.
void MultiplayerView::Awake() {
    _scopeMask = DefaultScopeMask;
    _owner = Multiplayer::hostPlayer();
}

void MultiplayerView::OnEnable() {
    // The unallocated id names no view: a packet addressed to it must not reach whichever view has no id yet.
    if (_viewID == unallocatedID || Registered(_viewID)) return;
    viewDictionary()[_viewID] = this;
}

void MultiplayerView::OnDisable() {
    auto& dictionary = viewDictionary();
    auto it = dictionary.find(_viewID);
    // Only the registration goes; _viewID stays, so OnEnable can put the view back under the same
    // id.
    if (it != dictionary.end() && it->second.get() == this) dictionary.erase(it);
}

// The observed component may sit on another object, and then the remote methods are gathered from
// and run on that object's components, not on the view's own.
Engine::SceneObject* MultiplayerView::methodsObject() const {
    const Engine::Component* holder = observed.get();
    return holder ? holder->sceneObject() : sceneObject();
}

// Builds the list whose positions serve as method indexes on the wire. Both peers must therefore
// have the same components, types and declaration order. The list is built once, so components
// added or a new `observed` set afterwards do not change it.
const std::vector<MultiplayerView::RemoteMethod>& MultiplayerView::remoteMethods() {
    if (_remoteMethodsGathered) return _remoteMethods;
    _remoteMethodsGathered = true;
    for (const Engine::Component* component : methodsObject()->components()) {
        const Engine::TypeInfo* info = component ? Engine::TypeInfo::Of(*component) : nullptr;
        // Walks from the component's own type up to its bases. A type with 2 remote methods over a
        // base with 1 takes indexes 0, 1 and 2, and the next component starts at 3.
        for (const Engine::TypeInfo* type = info; type; type = type->base())
            for (const Engine::RemoteInfo& remote : type->remotes())
                _remoteMethods.push_back({&remote, type});
    }
    // Indexes 0 to 32767 fit, which makes 32768 methods. Later entries are cut off, so FindRemote
    // cannot pick an index that would turn negative in the 16-bit field.
    if (_remoteMethods.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()) + 1) {
        MultiplayerLog::LogError("RPC Error: ", sceneObject()->name(), " has more remote-callable methods than a",
                                 " 16-bit index can name");
        _remoteMethods.resize(static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()) + 1);
    }
    return _remoteMethods;
}

// Returns the first index whose name, parameter count and exact argument types match, or -1.
// Overloads are told apart by their types, and a derived type's method is found before its base's.
// With `on` given, only methods declared by that component's type or its bases count.
int MultiplayerView::FindRemote(std::string_view methodName, const std::vector<std::any>& arguments,
                                const Engine::Component* on) {
    const auto& methods = remoteMethods();
    const Engine::TypeInfo* onType = on ? Engine::TypeInfo::Of(*on) : nullptr;
    for (std::size_t i = 0; i < methods.size(); ++i) {
        const Engine::RemoteInfo& info = *methods[i].info;
        if (info.name != methodName || info.parameters.size() != arguments.size()) continue;
        if (on && (!onType || !onType->IsA(*methods[i].declaringType))) continue;
        bool fits = true;
        for (std::size_t p = 0; p < arguments.size() && fits; ++p) {
            // Has to come before the type comparison: a null player still has the player type and
            // would otherwise fit the parameter.
            if (IsMissing(arguments[p])) {
                MultiplayerLog::LogError("Parameter ", p, " was null");
                fits = false;
            } else if (arguments[p].type() != info.parameters[p]->type) {
                fits = false;
            }
        }
        if (fits) return static_cast<int>(i);
    }
    return -1;
}

void MultiplayerView::SendToMode(std::string_view methodName, RemoteCallMode mode, std::vector<std::any> arguments) {
    // Depends on a backend being present, not on the connection state.
    const bool networked = Multiplayer::backend() != nullptr;
    switch (mode) {
        case RemoteCallMode::All:
            // Offline the local peer is the whole session.
            SendToMask(methodName, networked ? GetAllPlayersMask() : LocalPlayerMask(), std::move(arguments));
            return;
        case RemoteCallMode::Others:
            // Offline the mask is 0: SendToMask still checks the method and its arguments, but
            // nothing runs.
            SendToMask(methodName, networked ? GetOtherPlayersMask() : 0, std::move(arguments));
            return;
        case RemoteCallMode::Server: {
            if (!networked) {
                SendToMask(methodName, LocalPlayerMask(), std::move(arguments));
                return;
            }
            const PlayerPtr host = Multiplayer::hostPlayer();
            if (!host) {
                MultiplayerLog::EngineError("Tried to send " + std::string(methodName) +
                                            " to host, but host was not found");
                return;
            }
            // On the host itself this mask is the local bit, so SendToMask runs the method here.
            SendToMask(methodName, host->mask(), std::move(arguments));
            return;
        }
    }
    // Reached only by a value outside the enumeration, since each case above returns.
    MultiplayerLog::LogError("RPC mode ", static_cast<int>(mode), " not supported!");
}

void MultiplayerView::SendToPlayer(std::string_view methodName, const PlayerPtr& targetPlayer,
                                   std::vector<std::any> arguments) {
    if (!targetPlayer) {
        MultiplayerLog::LogError("Target player is null!");
        return;
    }
    SendToMask(methodName, targetPlayer->mask(), std::move(arguments));
}

// Every send ends up here. The method is looked up and the packet written in full before anything
// is sent or run, so a failure in either step leaves no peer with a partial call. The packet goes
// out first, and then the method runs here if the mask holds the local player's bit.
void MultiplayerView::SendToMask(std::string_view methodName, std::uint32_t targetPlayersMask,
                                 std::vector<std::any> arguments) {
    const int index = FindRemote(methodName, arguments);
    if (index < 0) {
        MultiplayerLog::EngineError("RPC Error: " + std::string(methodName) + " does not have RPC attribute");
        return;
    }
    MultiplayerBuffer buffer;
    std::int32_t id = _viewID;
    bool isRemoteCall = true;
    auto methodIndex = static_cast<std::int16_t>(index);
    // The order is fixed by the readers: the view id, the remote-call flag read by
    // OnPacketReceived, then the index and arguments read by ReceiveRemoteCall.
    buffer.Serialize(id);
    buffer.Serialize(isRemoteCall);
    buffer.Serialize(methodIndex);
    for (const std::any& argument : arguments) {
        if (!WriteArgument(buffer, argument)) {
            MultiplayerLog::EngineError("RPC Error: " + std::string(methodName) + " cannot serialize type " +
                                        TypeName(argument.type()));
            return;
        }
    }
    // Copied rather than referenced, so the entry does not depend on this view's list while
    // handlers run.
    const RemoteMethod method = remoteMethods()[static_cast<std::size_t>(index)];
    if (IMultiplayerBackend* active = Multiplayer::backend()) {
        const std::vector<std::uint8_t> bytes = buffer.data();
        // Only players both targeted and in scope are sent to: targets 0110 with scope 0010 leave
        // 0010. The last argument asks for reliable delivery.
        active->Send(targetPlayersMask & _scopeMask, bytes, true);
    }
    // The scope filters what leaves this peer, not what runs on it.
    if ((targetPlayersMask & LocalPlayerMask()) == 0) return;
    const PlayerPtr local = Multiplayer::player();
    // Decides only about the local run. The packet has already been handed to the backend, and
    // each receiving peer applies its own rule to the caller.
    if (!MayCall(method, local, true)) {
        MultiplayerLog::LogError("RPC Error: ", methodName, " is callable by ", CallerRule(method.info->callableBy),
                                 " only; the local call was dropped");
        return;
    }
    Invoke(method, arguments, local);
}

// Runs the method here on a single component, without sending and without asking MayCall: on
// `observed` if there is one, otherwise on the first component of the declaring type. Invoke, by
// contrast, runs it on every matching component.
void MultiplayerView::RunLocalRPC(std::string_view methodName, const std::vector<std::any>& arguments) {
    Engine::Component* target = observed.get();
    const int index = FindRemote(methodName, arguments, target);
    if (index < 0) {
        MultiplayerLog::EngineError("RPC Error: " + std::string(methodName) + " does not have RPC attribute");
        return;
    }
    const RemoteMethod& method = remoteMethods()[static_cast<std::size_t>(index)];
    if (!target) {
        for (Engine::Component* component : methodsObject()->components()) {
            const Engine::TypeInfo* info = component ? Engine::TypeInfo::Of(*component) : nullptr;
            if (info && info->IsA(*method.declaringType)) {
                target = component;
                break;
            }
        }
    }
    if (!target) return;
    SenderScope scope(Multiplayer::player());
    try {
        method.info->invoke(target, arguments);
    } catch (const std::exception& e) {
        MultiplayerLog::EngineError("RPC Error: " + method.info->name + " threw: " + e.what());
    }
}

// For a local call the rule is tested against this peer's own role, and the caller is ignored. A
// received call needs a known caller under every rule, so a true result with `local` false also
// proves the caller is not null.
bool MultiplayerView::MayCall(const RemoteMethod& method, const PlayerPtr& caller, bool local) const {
    switch (method.info->callableBy) {
        case Engine::CallableBy::Anyone:
            return local || caller != nullptr;
        case Engine::CallableBy::Host:
            if (local)
                return Multiplayer::isHost() ||
                       Multiplayer::connectionState() == Multiplayer::ConnectionState::Disconnected;
            return caller && caller == Multiplayer::hostPlayer();
        case Engine::CallableBy::Owner:
            if (local) return isMine();
            // Compares player records by identity: if player 2 owns the view, a call from player 3
            // is refused even when player 3 is the host.
            return caller && caller == _owner;
    }
    return false;
}

void MultiplayerView::Invoke(const RemoteMethod& method, const std::vector<std::any>& arguments,
                             const PlayerPtr& caller) {
    // The targets are collected before any handler runs, because a handler may add or remove
    // components and so disturb a loop over the object's own list.
    std::vector<Engine::Ref<Engine::Component>> targets;
    for (Engine::Component* component : methodsObject()->components()) {
        const Engine::TypeInfo* info = component ? Engine::TypeInfo::Of(*component) : nullptr;
        if (info && info->IsA(*method.declaringType)) targets.emplace_back(component);
    }
    SenderScope scope(caller);
    for (const auto& ref : targets) {
        Engine::Component* component = ref.get();
        // An earlier handler in this loop may have destroyed the component.
        if (!component) continue;
        // Caught for each target separately, so one failing component does not keep the others
        // from getting the call.
        try {
            method.info->invoke(component, arguments);
        } catch (const std::exception& e) {
            MultiplayerLog::EngineError("RPC Error: " + method.info->name + " threw: " + e.what());
        }
    }
}

// The view id has already been read from the buffer, as it was needed to find this view. The next
// value tells a remote call from a state packet, and both go on reading from the same position.
void MultiplayerView::OnPacketReceived(MultiplayerBuffer& buffer, const PlayerPtr& from) {
    bool isRemoteCall = false;
    buffer.Serialize(isRemoteCall);
    if (buffer.readFailed()) {
        MultiplayerLog::LogError("Packet for view ", _viewID, " ends before its kind");
        return;
    }
    if (isRemoteCall)
        ReceiveRemoteCall(buffer, from);
    else
        ReceiveState(buffer, from);
}

void MultiplayerView::Start() { _sinceLastSend = 0; }

void MultiplayerView::Update() {
    // Counted from the frames' own times: the running clock's float loses the frame's size in a long match. Three
    // frames of a 60 Hz clock sum to the interval only within rounding, and a strict test would send every fourth.
    _sinceLastSend += Engine::Time::deltaTime();
    if (_sinceLastSend < SendInterval - SendIntervalTolerance) return;
    // Starts again from zero instead of carrying the excess over, so a long frame leads to one
    // send, not a burst to catch up.
    _sinceLastSend = 0;
    SendState();
}

void MultiplayerView::SendState() {
    // isMine() is also true offline, so the connection has to be tested separately.
    if (!Multiplayer::isConnected() || !isMine() || stateSynchronization == ViewSyncMode::Off) return;
    if (!_owner || !_owner->isConnected()) return;
    // A view that was never given an id has no copy on any peer: its state would only be refused there.
    if (_viewID == unallocatedID) return;
    auto* serializable = dynamic_cast<MultiplayerSerializable*>(observed.get());
    if (!serializable) return;
    MultiplayerBuffer& buffer = _syncBuffer;
    // The buffer is reused for each send; uncleared, the previous state would still be in the
    // packet.
    buffer.Clear();
    buffer.mode(MultiplayerBuffer::SerializeMode::Writing);
    std::int32_t id = _viewID;
    bool isRemoteCall = false;
    buffer.Serialize(id);
    buffer.Serialize(isRemoteCall);
    if (stateSynchronization == ViewSyncMode::Unreliable) {
        // The packet carries the number before the increment, and its 8 bits wrap from 255 to 0.
        // ReceiveState has to allow for that wrap.
        std::uint8_t frame = _currentFrame++;
        buffer.Serialize(frame);
    }
    serializable->OnSerializeMultiplayerView(buffer);
    SendSyncPacket(GetOtherPlayersMask());
}

// Unreliable modes send on every interval, changed or not. ReliableOnChange sends only when there
// is something new for the current set of receivers.
void MultiplayerView::SendSyncPacket(std::uint32_t targetPlayersMask) {
    IMultiplayerBackend* active = Multiplayer::backend();
    if (!active) return;
    const std::vector<std::uint8_t> bytes = _syncBuffer.data();
    const std::uint32_t mask = targetPlayersMask & _scopeMask;
    if (stateSynchronization != ViewSyncMode::ReliableOnChange) {
        active->Send(mask, bytes, false);
        return;
    }
    // The mask is compared as well as the bytes: when a player joins and 0110 becomes 1110,
    // unchanged state is sent again so the newcomer receives it. The flag lets the first packet
    // through, when there is nothing to compare with.
    if (_sentReliable && mask == _lastReliableMask && bytes == _lastReliablePacket) return;
    active->Send(mask, bytes, true);
    _lastReliablePacket = bytes;
    _lastReliableMask = mask;
    _sentReliable = true;
}

void MultiplayerView::ReceiveState(MultiplayerBuffer& buffer, const PlayerPtr& from) {
    // Only the owner's peer writes a view's state; anyone else's packet would take the object over.
    if (!from || from != _owner) {
        MultiplayerLog::LogError("Sync packet for view ", _viewID, " from player ", from ? from->playerIndex : -1,
                                 ", who does not own it, dropped");
        return;
    }
    // The frame number is present only in this mode, so both peers must have the same
    // stateSynchronization; otherwise the frame byte would be read as state, or state as the
    // frame.
    if (stateSynchronization == ViewSyncMode::Unreliable) {
        std::uint8_t frame = 0;
        buffer.Serialize(frame);
        if (buffer.readFailed()) {
            MultiplayerLog::LogError("Sync packet for view ", _viewID, " ends before its frame");
            return;
        }
        // The first packet is accepted with any number, since the sender may have been counting
        // long before this peer joined.
        if (_frameReceived) {
            // A difference of 0 is a repeat and a small negative one a late packet: after frame
            // 10, frame 9 gives -1. A large negative difference is the counter's wrap: after 255,
            // frame 0 gives -255 and is accepted as long as LateFrameWindow is smaller than that.
            const int d = static_cast<int>(frame) - static_cast<int>(_currentFrame);
            if (d >= -LateFrameWindow && d <= 0) {
                MultiplayerLog::LogWarning("Out of order frame: ", static_cast<int>(_currentFrame), " -> ",
                                           static_cast<int>(frame), " = ", d);
                return;
            }
        }
        // Recorded before the state is read, so a packet whose state turns out short still uses up
        // its number.
        _currentFrame = frame;
        _frameReceived = true;
    }
    auto* serializable = dynamic_cast<MultiplayerSerializable*>(observed.get());
    if (!serializable) return;
    buffer.mode(MultiplayerBuffer::SerializeMode::Reading);
    serializable->OnSerializeMultiplayerView(buffer);
    if (buffer.readFailed())
        MultiplayerLog::LogError("Sync packet for view ", _viewID, " from player ", from->playerIndex,
                                 " is short; its state was not applied");
}

// Checks the index, the caller's right, the arguments, the packet's length and the ranges in turn.
// Invoke comes last, so a packet that fails any of these runs no handler at all.
void MultiplayerView::ReceiveRemoteCall(MultiplayerBuffer& buffer, const PlayerPtr& from) {
    std::int16_t index = 0;
    buffer.Serialize(index);
    if (buffer.readFailed()) {
        MultiplayerLog::LogError("RPC Error: Remote call to view ", _viewID, " ends before its method index");
        return;
    }
    const auto& methods = remoteMethods();
    // The sign is tested first, because a negative index cast to std::size_t would become a huge
    // number.
    if (index < 0 || static_cast<std::size_t>(index) >= methods.size()) {
        MultiplayerLog::LogError("RPC Error: Method index ", index, " out of range");
        return;
    }
    const RemoteMethod method = methods[static_cast<std::size_t>(index)];
    const Engine::RemoteInfo& info = *method.info;
    // Asked before the arguments are read, so nothing more is decoded for a caller who may not
    // make the call.
    if (!MayCall(method, from, false)) {
        MultiplayerLog::LogError("RPC Error: ", info.name, " is callable by ", CallerRule(info.callableBy),
                                 " only; dropped the call of player ", from ? from->playerIndex : -1);
        return;
    }
    std::vector<std::any> arguments;
    arguments.reserve(info.parameters.size());
    for (const Engine::ValueType* parameter : info.parameters) {
        std::any value = ReadArgument(buffer, parameter->type);
        if (!value.has_value()) {
            MultiplayerLog::LogError("RPC Error: Parameter type ", TypeName(parameter->type), " unsupported");
            return;
        }
        arguments.push_back(std::move(value));
    }
    // One check after the loop covers all the arguments. The message can use `from` freely,
    // because MayCall has already refused a null sender.
    if (buffer.readFailed()) {
        MultiplayerLog::LogError("RPC Error: Arguments of ", info.name, " from player ", from->playerIndex,
                                 " are short or out of range; call dropped");
        return;
    }
    // Less than a byte is the padding of the last one; a whole byte more is not what the sender's call wrote.
    if (const std::int64_t extra = buffer.bitsRemaining() / 8; extra > 0) {
        MultiplayerLog::LogError("RPC Error: Call of ", info.name, " from player ", from->playerIndex, " holds ", extra,
                                 extra == 1 ? " byte" : " bytes", " past its arguments; call dropped");
        return;
    }
    for (const Engine::RemoteRange& range : info.ranges) {
        // range.parameter is a position in the argument list. If several ranges name the same
        // parameter, its value must meet each of them. Local calls do not pass through this check.
        if (!InRange(arguments[static_cast<std::size_t>(range.parameter)], range)) {
            MultiplayerLog::LogError("RPC Error: Parameter ", range.parameter, " of ", info.name, " from player ",
                                     from->playerIndex, " out of range; call dropped");
            return;
        }
    }
    Invoke(method, arguments, from);
}

void MultiplayerView::SetScope(const PlayerPtr& player, bool relevant) {
    if (!player) {
        MultiplayerLog::LogError("Scope of ", sceneObject()->name(), " cannot be set for no player");
        return;
    }
    MultiplayerLog::LogDebug("Scope of ", sceneObject()->name(), " for ", player->playerIndex, " set to ", relevant);
    // Affects only what later sends leave this peer. For ReliableOnChange, a changed scope also
    // changes the mask in SendSyncPacket, so the state goes out again to the new set.
    if (relevant)
        _scopeMask |= player->mask();
    else
        _scopeMask &= ~player->mask();
}

// Leaves out the local player by comparing records and skips players who are not connected. With
// nobody else connected the result is 0.
std::uint32_t MultiplayerView::GetOtherPlayersMask() {
    const PlayerPtr local = Multiplayer::player();
    std::uint32_t mask = 0;
    for (const PlayerPtr& p : Multiplayer::players())
        if (p && p != local && p->isConnected()) mask |= p->mask();
    return mask;
}

std::uint32_t MultiplayerView::GetAllPlayersMask() {
    std::uint32_t mask = 0;
    for (const PlayerPtr& p : Multiplayer::players())
        if (p && p->isConnected()) mask |= p->mask();
    return mask;
}

// Unlike the two masks above, this one does not ask whether a player is connected. Null entries
// are skipped, and a player listed twice sets the same bit once.
std::uint32_t MultiplayerView::CreateTargetPlayersMask(const std::vector<PlayerPtr>& players) {
    std::uint32_t mask = 0;
    for (const PlayerPtr& p : players)
        if (p) mask |= p->mask();
    return mask;
}

// Views that still exist keep their ids but can no longer be found by them until they are enabled
// again or given an id anew.
void MultiplayerView::ResetStatics() {
    viewDictionary().clear();
    CurrentSender() = nullptr;
}

const Engine::TypeInfo& MultiplayerView::Type() {
    using Self = MultiplayerView;
    // The viewID field is bound to the member itself, not to the setter, so a value set through it
    // registers nothing; OnEnable does that when the view becomes active.
    static const auto info = Engine::TypeInfo::Define<Self, Engine::Behaviour>("MultiplayerView")
                                 .Enum(Engine::EnumInfo::Define<ViewSyncMode>("ViewSyncMode")
                                           .Value("Off", ViewSyncMode::Off)
                                           .Value("ReliableOnChange", ViewSyncMode::ReliableOnChange)
                                           .Value("Unreliable", ViewSyncMode::Unreliable)
                                           .Value("UnreliableNoFrame", ViewSyncMode::UnreliableNoFrame))
                                 .Field("stateSynchronization", &Self::stateSynchronization)
                                 .Field("observed", &Self::observed)
                                 .Field("viewID", &Self::_viewID);
    return info;
}
