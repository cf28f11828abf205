// DebugUtils: the logging gate every subsystem writes its log lines through, and the text forms it joins.
#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/EnumInfo.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

class DebugUtils {
public:
    // Nothing in the game switches it off; tests and tools may.
    static inline bool enableLogging = true;

    // Each joins the text forms of its arguments with no separator and writes one line to the engine's log, in
    // development builds with logging enabled only. A null argument adds nothing.
    // A developer's trace, shown only at the debug level.
    template <class... Args>
    static void LogDebug(const Args&... args) {
        Write(Engine::LogLevel::Debug, args...);
    }
    template <class... Args>
    static void Log(const Args&... args) {
        Write(Engine::LogLevel::Log, args...);
    }
    template <class... Args>
    static void LogWarning(const Args&... args) {
        Write(Engine::LogLevel::Warning, args...);
    }
    template <class... Args>
    static void LogError(const Args&... args) {
        Write(Engine::LogLevel::Error, args...);
    }

    // Milliseconds since the latest local midnight, with the fraction; 0 when the gate is closed.
    static double millisecondsPassedToday();

    // Marks a value as read; does nothing.
    template <class T>
    static void SuppressWarning(const T&) {}

private:
    template <class>
    static constexpr bool Unprintable = false;

    template <class T>
    struct IsSmartPointer : std::false_type {};
    template <class T>
    struct IsSmartPointer<std::shared_ptr<T>> : std::true_type {};
    template <class T, class D>
    struct IsSmartPointer<std::unique_ptr<T, D>> : std::true_type {};

    template <class T>
    struct IsRef : std::false_type {};
    template <class T>
    struct IsRef<Engine::Ref<T>> : std::true_type {};

    static bool isLoggingOn();

    template <class... Args>
    static void Write(Engine::LogLevel level, const Args&... args) {
        // A line below the log's level costs no text: the traces run in every frame's hot code.
        if (!isLoggingOn() || level < Engine::Debug::minimumLevel()) return;
        std::string line;
        (Append(line, args), ...);
        Engine::Debug::Write(level, line);
    }

    template <class T>
    static void Append(std::string& out, const T& value) {
        using D = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<D, std::nullptr_t>) {
            // A null adds nothing.
        } else if constexpr (std::is_same_v<D, bool>) {
            out += value ? "True" : "False";
        } else if constexpr (std::is_same_v<D, char>) {
            out += value;
        } else if constexpr (std::is_same_v<std::decay_t<D>, const char*> || std::is_same_v<std::decay_t<D>, char*>) {
            const char* text = value;
            if (text) out += text;
        } else if constexpr (std::is_convertible_v<const D&, std::string_view>) {
            out += std::string_view(value);
        } else if constexpr (std::is_enum_v<D>) {
            out += Engine::EnumToString(value);
        } else if constexpr (std::is_same_v<D, float>) {
            AppendShortest(out, value);
        } else if constexpr (std::is_floating_point_v<D>) {
            AppendShortest(out, static_cast<double>(value));
        } else if constexpr (std::is_integral_v<D>) {
            out += std::to_string(value);
        } else if constexpr (IsRef<D>::value) {
            if (const Engine::Object* object = value.get()) AppendObject(out, *object);
        } else if constexpr (std::is_pointer_v<D> &&
                             std::is_base_of_v<Engine::Object, std::remove_cv_t<std::remove_pointer_t<D>>>) {
            if (value) AppendObject(out, *value);
        } else if constexpr (std::is_pointer_v<D> || IsSmartPointer<D>::value) {
            if (value) Append(out, *value);
        } else if constexpr (std::is_same_v<D, Engine::Vector2> || std::is_same_v<D, Engine::Vector2Int>) {
            AppendTuple(out, 2, value.x, value.y);
        } else if constexpr (std::is_same_v<D, Engine::Vector3> || std::is_same_v<D, Engine::Vector3Int>) {
            AppendTuple(out, 2, value.x, value.y, value.z);
        } else if constexpr (std::is_same_v<D, Engine::Vector4>) {
            AppendTuple(out, 2, value.x, value.y, value.z, value.w);
        } else if constexpr (std::is_same_v<D, Engine::Quaternion>) {
            AppendTuple(out, 5, value.x, value.y, value.z, value.w);
        } else if constexpr (requires {
                                 { value.ToString() } -> std::convertible_to<std::string>;
                             }) {
            out += value.ToString();
        } else {
            static_assert(Unprintable<D>, "DebugUtils has no text form for this type; give it a ToString()");
        }
    }

    // "(x, y, ...)": fixed decimals for floats, as the platform prints vectors and rotations.
    template <class... Values>
    static void AppendTuple(std::string& out, int decimals, Values... values) {
        out += '(';
        bool first = true;
        auto one = [&](auto v) {
            if (!first) out += ", ";
            first = false;
            if constexpr (std::is_floating_point_v<decltype(v)>)
                AppendFixed(out, static_cast<float>(v), decimals);
            else
                out += std::to_string(v);
        };
        (one(values), ...);
        out += ')';
    }

    // The shortest text that reads back as the same value, whatever the device's locale.
    static void AppendShortest(std::string& out, float value);
    static void AppendShortest(std::string& out, double value);
    static void AppendFixed(std::string& out, float value, int decimals);
    // The object's name and its registered type, as the platform prints engine objects.
    static void AppendObject(std::string& out, const Engine::Object& object);
};
