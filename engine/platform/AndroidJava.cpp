// The Android bridge stand-in's record of calls and its class stand-ins.
#include "engine/platform/AndroidJava.h"

#include <deque>
#include <map>
#include <thread>

namespace Engine {
namespace {

struct Bridge {
    std::mutex lock;
    std::deque<JavaCall> calls;  // the latest CallLogCapacity calls
    std::map<std::string, std::shared_ptr<JavaClassStandIn>> classes;
    std::map<std::pair<std::string, std::string>, JavaValue> answers;
    std::map<std::pair<std::string, std::string>, JavaValue> fields;
};

Bridge& TheBridge() {
    static Bridge bridge;
    return bridge;
}

}  // namespace

void AndroidJava::RegisterClass(const std::string& className, std::shared_ptr<JavaClassStandIn> standIn) {
    std::lock_guard guard(TheBridge().lock);
    TheBridge().classes[className] = std::move(standIn);
}

std::shared_ptr<JavaClassStandIn> AndroidJava::FindClass(const std::string& className) {
    std::lock_guard guard(TheBridge().lock);
    auto found = TheBridge().classes.find(className);
    return found == TheBridge().classes.end() ? nullptr : found->second;
}

void AndroidJava::SetStaticAnswer(const std::string& className, const std::string& method, JavaValue answer) {
    std::lock_guard guard(TheBridge().lock);
    TheBridge().answers[{className, method}] = std::move(answer);
}

std::vector<JavaCall> AndroidJava::calls() {
    std::lock_guard guard(TheBridge().lock);
    return {TheBridge().calls.begin(), TheBridge().calls.end()};
}

std::vector<JavaCall> AndroidJava::CallsOf(const std::string& className, const std::string& method) {
    std::lock_guard guard(TheBridge().lock);
    std::vector<JavaCall> found;
    for (const auto& call : TheBridge().calls)
        if (call.className == className && call.method == method) found.push_back(call);
    return found;
}

void AndroidJava::ClearCalls() {
    std::lock_guard guard(TheBridge().lock);
    TheBridge().calls.clear();
}

void AndroidJava::Reset() {
    std::lock_guard guard(TheBridge().lock);
    TheBridge().calls.clear();
    TheBridge().classes.clear();
    TheBridge().answers.clear();
    TheBridge().fields.clear();
}

JavaValue AndroidJava::Dispatch(JavaCall call) {
    std::shared_ptr<JavaClassStandIn> standIn;
    // Stays empty when nothing matches, and JavaValueAs then gives the caller T{}.
    JavaValue answer;
    {
        std::lock_guard guard(TheBridge().lock);
        Bridge& bridge = TheBridge();
        if (call.kind == JavaCall::Kind::SetStatic) {
            bridge.fields[{call.className, call.method}] = call.arguments.empty() ? JavaValue{} : call.arguments.front();
        } else if (call.kind == JavaCall::Kind::GetStatic) {
            auto field = bridge.fields.find({call.className, call.method});
            if (field != bridge.fields.end()) answer = field->second;
        } else if (call.kind == JavaCall::Kind::Static) {
            auto found = bridge.classes.find(call.className);
            if (found != bridge.classes.end()) {
                standIn = found->second;
            } else if (!bridge.answers.empty()) {
                auto scripted = bridge.answers.find({call.className, call.method});
                if (scripted != bridge.answers.end()) answer = scripted->second;
            }
        }
        // Dropping the oldest before adding keeps the log at CallLogCapacity: call 4097 pushes out
        // call 1.
        if (bridge.calls.size() >= AndroidJava::CallLogCapacity) bridge.calls.pop_front();
        bridge.calls.push_back(standIn ? call : std::move(call));
    }
    // The stand-in runs unlocked: it may call back into the bridge or fire its proxies.
    if (standIn) return standIn->CallStatic(call.method, call.arguments);
    return answer;
}

JavaValue AndroidJavaProxy::InvokeOnPlatformThread(const std::string& method, std::vector<JavaValue> arguments) {
    JavaValue result;
    // Capturing by reference works because join comes before the locals go out of scope. The
    // caller blocks meanwhile, so it must not hold a lock that Invoke needs.
    std::thread platformThread([&] { result = Invoke(method, arguments); });
    platformThread.join();
    return result;
}

}  // namespace Engine
