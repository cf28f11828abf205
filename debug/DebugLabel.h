// DebugLabel: on-screen debug labels, on the screen or at a world position, for one frame (Draw) or for good
// (DrawForever). The singleton makes itself on first use and keeps the lists; no drawing pass shows them yet.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/gui/GUI.h"
#include "engine/math/Math.h"
#include "engine/rendering/Texture.h"
#include "framework/AutoSingletonBehaviour.h"

// Turns any supported value into a label and files it in one of four lists. The public Draw and
// DrawForever overloads only fill in the missing position, colour or style and pass everything to
// Add, which fetches the singleton, has Make build the label and picks the list. Make and TextOf
// choose their branch by the payload's type at compile time, so an unsupported type is a compile
// error and not a blank label.
class DebugLabel : public AutoSingletonBehaviour<DebugLabel> {
public:
    static constexpr Engine::Color White{1, 1, 1, 1};

    class Label2D {
    public:
        // The three constructors fill one of text, content or texture and leave the other two at
        // their defaults.
        Label2D(std::string text, Engine::Color colour, std::optional<Engine::GUIStyle> style)
            : text(std::move(text)), style(std::move(style)), colour(colour) {}
        Label2D(Engine::GUIContent content, Engine::Color colour, std::optional<Engine::GUIStyle> style)
            : content(std::move(content)), style(std::move(style)), colour(colour) {}
        Label2D(Engine::Ref<Engine::Texture> texture, Engine::Color colour) : texture(texture), colour(colour) {}

        std::string text;
        Engine::GUIContent content;
        Engine::Ref<Engine::Texture> texture;
        std::optional<Engine::GUIStyle> style;  // none: the default look
        Engine::Color colour = White;
    };

    class Label3D : public Label2D {
    public:
        // Everything after the position goes to a Label2D constructor. Add uses this with a
        // finished Label2D, which is then moved into the base part.
        template <class... Args>
        Label3D(Engine::Vector3 position, Args&&... args) : Label2D(std::forward<Args>(args)...), position(position) {}

        Engine::Vector3 position{0, 0, 0};
    };

    // A payload is a text, a GUI content, a texture, or any other value shown by its text form. Each comes with or
    // without a leading world position and a trailing colour; texts and contents also with a style.
    template <class P>
    static void Draw(const P& payload) { Add(false, std::nullopt, payload, White, std::nullopt); }
    template <class P>
    static void Draw(const P& payload, const Engine::Color& colour) { Add(false, std::nullopt, payload, colour, std::nullopt); }
    template <class P>
    static void Draw(const Engine::Vector3& position, const P& payload) { Add(false, position, payload, White, std::nullopt); }
    template <class P>
    static void Draw(const Engine::Vector3& position, const P& payload, const Engine::Color& colour) {
        Add(false, position, payload, colour, std::nullopt);
    }
    template <class P>
    static void DrawForever(const P& payload) { Add(true, std::nullopt, payload, White, std::nullopt); }
    template <class P>
    static void DrawForever(const P& payload, const Engine::Color& colour) { Add(true, std::nullopt, payload, colour, std::nullopt); }
    template <class P>
    static void DrawForever(const Engine::Vector3& position, const P& payload) { Add(true, position, payload, White, std::nullopt); }
    template <class P>
    static void DrawForever(const Engine::Vector3& position, const P& payload, const Engine::Color& colour) {
        Add(true, position, payload, colour, std::nullopt);
    }
    // With a style: texts and contents only.
    template <class P>
    static void Draw(const P& payload, const Engine::GUIStyle& style, const Engine::Color& colour = White) {
        Add(false, std::nullopt, payload, colour, style);
    }
    template <class P>
    static void Draw(const Engine::Vector3& position, const P& payload, const Engine::GUIStyle& style,
                     const Engine::Color& colour = White) {
        Add(false, position, payload, colour, style);
    }
    template <class P>
    static void DrawForever(const P& payload, const Engine::GUIStyle& style, const Engine::Color& colour = White) {
        Add(true, std::nullopt, payload, colour, style);
    }
    template <class P>
    static void DrawForever(const Engine::Vector3& position, const P& payload, const Engine::GUIStyle& style,
                            const Engine::Color& colour = White) {
        Add(true, position, payload, colour, style);
    }

    // These return references to the live lists, so a later Draw or DrawForever can invalidate
    // iterators taken from them.
    const std::vector<Label3D>& labels3D() const { return _3Dlabels; }
    const std::vector<Label3D>& permanentLabels3D() const { return _permanent3DLabels; }
    const std::vector<Label2D>& labels2D() const { return _2Dlabels; }
    const std::vector<Label2D>& permanentLabels2D() const { return _permanent2DLabels; }

    static const Engine::TypeInfo& Type();

private:
    // The text form of any other payload: numbers in their shortest form, engine objects by name, records by their
    // ToString.
    template <class P>
    static std::string TextOf(const P& payload) {
        // bool has to be tested before the arithmetic branch, because it is an arithmetic type too
        // and std::to_string would show true as "1".
        if constexpr (std::is_same_v<P, bool>) {
            return payload ? "True" : "False";
        } else if constexpr (std::is_arithmetic_v<P>) {
            // std::to_string writes a floating value with six decimals, so 2.5 starts as
            // "2.500000" and is cut to "2.5". A value of 3.0 loses its zeros to become "3." and
            // then its point to become "3".
            std::string text = std::to_string(payload);
            // Only floating types are trimmed; an integer 100 would otherwise come out as "1".
            if constexpr (std::is_floating_point_v<P>) {
                while (!text.empty() && text.back() == '0') text.pop_back();
                if (!text.empty() && text.back() == '.') text.pop_back();
            }
            return text;
        } else if constexpr (std::is_convertible_v<const P*, const Engine::Object*>) {
            // The test is on the address of P, so this branch takes an object passed by reference
            // and not a pointer to one.
            return payload.name();
        } else if constexpr (requires { { payload.ToString() } -> std::convertible_to<std::string>; }) {
            return payload.ToString();
        } else {
            // The condition depends on P, so it is checked only when a payload type reaches this
            // branch. P can't be void here, so the assertion then fails the build.
            static_assert(std::is_void_v<P>, "a debug label shows texts, contents, textures, numbers and objects");
            return {};
        }
    }

    template <class P>
    static Label2D Make(const P& payload, const Engine::Color& colour, const std::optional<Engine::GUIStyle>& style) {
        // Text comes first, so literals, C strings and std::string all land here. The characters
        // are copied, which lets the caller's buffer go after the call. A C string must not be
        // null, since string_view measures its length.
        if constexpr (std::is_convertible_v<const P&, std::string_view>) {
            return Label2D(std::string(std::string_view(payload)), colour, style);
        } else if constexpr (std::is_same_v<P, Engine::GUIContent>) {
            return Label2D(payload, colour, style);
        } else if constexpr (std::is_convertible_v<const P&, const Engine::Texture*>) {
            // A handle class that merely converts to a texture pointer also enters this branch and
            // is refused here; the caller passes the raw pointer.
            static_assert(std::is_pointer_v<P>, "a texture label takes the texture");
            // The const is cast away because the label's Ref is to a non-const Texture. A texture
            // label has no style, so one passed along is not used.
            return Label2D(Engine::Ref<Engine::Texture>(const_cast<Engine::Texture*>(payload)), colour);
        } else {
            return Label2D(TextOf(payload), colour, style);
        }
    }

    template <class P>
    static void Add(bool forever, std::optional<Engine::Vector3> position, const P& payload,
                    const Engine::Color& colour, const std::optional<Engine::GUIStyle>& style) {
        DebugLabel* labels = instance();
        // Without a singleton the request is dropped before any label is built.
        if (!labels) return;
        Label2D label = Make(payload, colour, style);
        // The position decides between 3D and 2D, and forever picks the list within that pair:
        // Draw(position, 2.5f) goes to _3Dlabels and DrawForever("x") to _permanent2DLabels. Only
        // one branch runs, so the label is moved from once.
        if (position) {
            (forever ? labels->_permanent3DLabels : labels->_3Dlabels).emplace_back(*position, std::move(label));
        } else {
            (forever ? labels->_permanent2DLabels : labels->_2Dlabels).push_back(std::move(label));
        }
    }

    // World-position and screen labels need separate lists because a vector of Label2D would slice
    // the position off a Label3D.
    std::vector<Label3D> _3Dlabels;
    std::vector<Label3D> _permanent3DLabels;
    std::vector<Label2D> _2Dlabels;
    std::vector<Label2D> _permanent2DLabels;
};
