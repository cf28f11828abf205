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
    JavaValue answer;
    {
        std::lock_guard guard(TheBridge().lock);
        if (TheBridge().calls.size() >= AndroidJava::CallLogCapacity) TheBridge().calls.pop_front();
        TheBridge().calls.push_back(call);
        const std::pair<std::string, std::string> key{call.className, call.method};
        if (call.kind == JavaCall::Kind::SetStatic) {
            TheBridge().fields[key] = call.arguments.empty() ? JavaValue{} : call.arguments.front();
            return {};
        }
        if (call.kind == JavaCall::Kind::GetStatic) {
            auto field = TheBridge().fields.find(key);
            return field == TheBridge().fields.end() ? JavaValue{} : field->second;
        }
        if (call.kind != JavaCall::Kind::Static) return {};
        auto found = TheBridge().classes.find(call.className);
        if (found != TheBridge().classes.end()) standIn = found->second;
        auto scripted = TheBridge().answers.find(key);
        if (scripted != TheBridge().answers.end()) answer = scripted->second;
    }
    // The stand-in runs unlocked: it may call back into the bridge or fire its proxies.
    if (standIn) return standIn->CallStatic(call.method, call.arguments);
    return answer;
}

JavaValue AndroidJavaProxy::InvokeOnPlatformThread(const std::string& method, std::vector<JavaValue> arguments) {
    JavaValue result;
    std::thread platformThread([&] { result = Invoke(method, arguments); });
    platformThread.join();
    return result;
}

}  // namespace Engine
