// The Android bridge as a recording stand-in: static calls and fields of named classes, calls on objects, and
// proxies that implement a platform interface, whose methods a test or the runner invokes from any thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace Engine {

class AndroidJavaProxy;
class AndroidJavaObject;

// A value crossing the bridge.
using JavaValue = std::variant<std::monostate, bool, int, long long, float, double, std::string,
                               std::shared_ptr<AndroidJavaProxy>, std::shared_ptr<AndroidJavaObject>>;

// One recorded call: of a static method (or a static field read or write) on a class, or of a method on an object.
struct JavaCall {
    enum class Kind { Static, GetStatic, SetStatic, Instance };
    Kind kind = Kind::Static;
    std::string className;
    std::string method;  // or the field
    std::vector<JavaValue> arguments;
};

// A class's behaviour on the platform side: answers its static calls. The default answers nothing (a default
// value of the asked type).
class JavaClassStandIn {
public:
    virtual ~JavaClassStandIn() = default;
    virtual JavaValue CallStatic(const std::string& method, const std::vector<JavaValue>& arguments) = 0;
};

// The bridge's record and the class stand-ins, fresh with every engine. Safe to use from any thread.
class AndroidJava {
public:
    // Only the latest calls are kept, so a long run does not grow without bound.
    static constexpr std::size_t CallLogCapacity = 4096;

    static void RegisterClass(const std::string& className, std::shared_ptr<JavaClassStandIn> standIn);
    static std::shared_ptr<JavaClassStandIn> FindClass(const std::string& className);
    // Sets what a static method without a stand-in answers.
    static void SetStaticAnswer(const std::string& className, const std::string& method, JavaValue answer);
    static std::vector<JavaCall> calls();
    // The recorded calls of one method of one class, in order.
    static std::vector<JavaCall> CallsOf(const std::string& className, const std::string& method);
    static void ClearCalls();
    static void Reset();

private:
    friend class AndroidJavaClass;
    friend class AndroidJavaObject;
    static JavaValue Dispatch(JavaCall call);
};

// Converts a bridge value to T: the stored value when it holds a T (or a number convertible to it), else T{}.
template <class T>
T JavaValueAs(const JavaValue& value) {
    if constexpr (std::is_void_v<T>) {
        return;
    } else {
        if (const T* held = std::get_if<T>(&value)) return *held;
        if constexpr (std::is_arithmetic_v<T>) {
            T converted{};
            std::visit(
                [&converted](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_arithmetic_v<V>) converted = static_cast<T>(v);
                },
                value);
            return converted;
        }
        return T{};
    }
}

// A handle to a platform class by name.
class AndroidJavaClass {
public:
    explicit AndroidJavaClass(std::string className) : _className(std::move(className)) {}
    const std::string& className() const { return _className; }

    template <class R = void, class... Args>
    R CallStatic(const std::string& method, Args... arguments) const {
        return JavaValueAs<R>(
            AndroidJava::Dispatch({JavaCall::Kind::Static, _className, method, {JavaValue(arguments)...}}));
    }
    template <class R>
    R GetStatic(const std::string& field) const {
        return JavaValueAs<R>(AndroidJava::Dispatch({JavaCall::Kind::GetStatic, _className, field, {}}));
    }
    template <class V>
    void SetStatic(const std::string& field, V value) const {
        AndroidJava::Dispatch({JavaCall::Kind::SetStatic, _className, field, {JavaValue(value)}});
    }

private:
    std::string _className;
};

// An object on the platform side; its calls are recorded and answered by the handler it was made with.
class AndroidJavaObject {
public:
    using Handler = std::function<JavaValue(const std::string& method, const std::vector<JavaValue>& arguments)>;
    explicit AndroidJavaObject(std::string className, Handler handler = {})
        : _className(std::move(className)), _handler(std::move(handler)) {}

    template <class R = void, class... Args>
    R Call(const std::string& method, Args... arguments) const {
        JavaCall call{JavaCall::Kind::Instance, _className, method, {JavaValue(arguments)...}};
        AndroidJava::Dispatch(call);
        return JavaValueAs<R>(_handler ? _handler(method, call.arguments) : JavaValue{});
    }

private:
    std::string _className;
    Handler _handler;
};

// Implements a platform interface: the platform calls its methods by name, on a thread of its own.
class AndroidJavaProxy {
public:
    explicit AndroidJavaProxy(std::string interfaceName) : _interfaceName(std::move(interfaceName)) {}
    virtual ~AndroidJavaProxy() = default;
    const std::string& interfaceName() const { return _interfaceName; }

    // Called by the platform side (any thread); answers what the method returns.
    virtual JavaValue Invoke(const std::string& method, const std::vector<JavaValue>& arguments) = 0;

    // Invokes the method from a real second thread, as the platform does, and waits for it to return.
    JavaValue InvokeOnPlatformThread(const std::string& method, std::vector<JavaValue> arguments = {});

private:
    std::string _interfaceName;
};

}  // namespace Engine
