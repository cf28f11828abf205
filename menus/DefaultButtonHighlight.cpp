// The default highlight of a held button.
#include "menus/DefaultButtonHighlight.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"

// Colours the material of the renderer on its own object when press and release messages arrive.
// Each event is registered under two names that end in the same tint, so receiving both sets the
// same colour twice. The released grey is fixed; the colour the material had before the first
// press is not remembered.
const Engine::TypeInfo& DefaultButtonHighlight::Type() {
    using H = DefaultButtonHighlight;
    static const auto info = Engine::TypeInfo::Define<H, Engine::Behaviour>("DefaultButtonHighlight")
                                 .Message("OnButtonPressed", &H::OnButtonPressed)
                                 .Message("RenderButtonPressed", &H::RenderButtonPressed)
                                 .Message("OnButtonReleased", &H::OnButtonReleased)
                                 .Message("RenderButtonReleased", &H::RenderButtonReleased);
    return info;
}

namespace {

void Tint(const Engine::Behaviour& highlight, const Engine::Color& color) {
    auto* renderer = highlight.GetComponent<Engine::Renderer>();
    // An object without a renderer, or a renderer without a material, is left as it is.
    if (Engine::Material* material = renderer ? renderer->material() : nullptr) material->color(color);
}

}  // namespace

void DefaultButtonHighlight::OnButtonPressed() { Tint(*this, {1, 1, 1, 1}); }

void DefaultButtonHighlight::OnButtonReleased() { Tint(*this, {0.5f, 0.5f, 0.5f, 1}); }
