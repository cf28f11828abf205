// The dissolve copies, the value's run toward either end and the twins' differing ends.
#include "rendering/DissolveMaterialEffect.h"

#include <memory>

#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Math.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Shader.h"
#include "engine/rendering/Texture.h"

// Swaps renderers onto private material copies and moves one shared value on those copies over
// time. DissolveIn and DissolveOut go through Begin, which makes the swap and sets the direction;
// Update then steps the value and reports arrival at 1 to the subclass through OnDissolvedIn.
// Copies are made on the first switch and reused by later ones. The original and copy lists run
// parallel to _targetRenderers by index, so that list must keep its length from then on.
void DissolveMaterialEffect::SwitchToDisolveMaterials() {
    if (!_madeCopies) {
        _madeCopies = true;
        _originalMaterials.assign(_targetRenderers.size(), nullptr);
        _dissolveMaterials.assign(_targetRenderers.size(), nullptr);
        for (std::size_t i = 0; i < _targetRenderers.size(); ++i) {
            const Engine::Renderer* renderer = _targetRenderers[i].get();
            Engine::Material* original = renderer ? renderer->sharedMaterial() : nullptr;
            _originalMaterials[i] = original;
            if (!original) continue;
            // Renderers sharing a material share its copy as well, so one write to the copy
            // reaches them all.
            if (const auto found = _materialMapping.find(original); found != _materialMapping.end()) {
                _dissolveMaterials[i] = found->second;
                continue;
            }
            auto copy = std::make_unique<Engine::Material>(*original);
            // Without a shader set, the copy goes on drawing with the original's.
            if (const Engine::Shader* shader = _dissolveEffectShader.get()) copy->shaderName = shader->name();
            copy->SetTexture(DissolveTextureProperty, _dissolveTexture.get());
            copy->SetTextureScale(DissolveTextureProperty, _dissolveTextureScale);
            _dissolveMaterials[i] = copy.get();
            _materialMapping[original] = copy.get();
            // The list and the map hold plain references; this vector is the owner. The pointers
            // are stored first because the move empties the local one.
            _ownedCopies.push_back(std::move(copy));
        }
    }
    // Runs on every switch, since a reset may have put the originals back. A renderer that had no
    // material has no copy and is left alone.
    for (std::size_t i = 0; i < _targetRenderers.size(); ++i)
        if (Engine::Renderer* renderer = _targetRenderers[i].get())
            if (Engine::Material* copy = _dissolveMaterials[i].get()) renderer->sharedMaterial(copy);
}

void DissolveMaterialEffect::Begin(bool in) {
    SwitchToDisolveMaterials();
    _dissolvingIn = in;
    // A running dissolve turns round from where it is.
    if (!_dissolving) {
        _dissolving = true;
        _dissolveValue = in ? 0.0f : 1.0f;
    }
    // Written at once, so a reused copy does not show the value left from its last run until the
    // next update. A dissolve in turned round at 0.4 carries on down from 0.4.
    UpdateMaterials();
}

void DissolveMaterialEffect::DissolveIn() { Begin(true); }
void DissolveMaterialEffect::DissolveOut() { Begin(false); }

void DissolveMaterialEffect::UpdateMaterials() {
    for (const auto& copy : _ownedCopies) copy->SetFloat(DissolveProperty, _dissolveValue);
}

void DissolveMaterialEffect::RestoreOriginals() {
    // Before the first switch no originals are recorded, and restoring would index empty lists.
    if (!_madeCopies) return;
    for (std::size_t i = 0; i < _targetRenderers.size(); ++i)
        if (Engine::Renderer* renderer = _targetRenderers[i].get()) renderer->sharedMaterial(_originalMaterials[i].get());
}

void DissolveMaterialEffect::Reset() { RestoreOriginals(); }

// Entries follow the renderers, so three renderers sharing one material give six entries, and a
// renderer without a material contributes nulls.
std::vector<Engine::Material*> DissolveMaterialEffect::GetMaterials() const {
    std::vector<Engine::Material*> list;
    if (!_madeCopies) return list;
    for (const auto& m : _originalMaterials) list.push_back(m.get());
    for (const auto& m : _dissolveMaterials) list.push_back(m.get());
    return list;
}

void DissolveMaterialEffect::Update() {
    if (!_dissolving || !_madeCopies) return;
    const float target = _dissolvingIn ? 1.0f : 0.0f;
    // The step stops at the target: from 0.9 with a step of 0.25 the value becomes exactly 1,
    // which the equality test below depends on.
    _dissolveValue = Engine::MoveTowards(_dissolveValue, target, _dissolveSpeed * Engine::Time::deltaTime());
    UpdateMaterials();
    if (_dissolvingIn && _dissolveValue == 1.0f) OnDissolvedIn();
}

// Lowering the flag stops Update and makes the next Begin start from its end of the range.
void DissolveEffect::Reset() {
    RestoreOriginals();
    _dissolving = false;
}

void DissolveEffect::OnDissolvedIn() { Reset(); }

// No restore here, so the renderers keep the copies at the value 1 while Update goes idle.
void MutantEffect::OnDissolvedIn() { _dissolving = false; }

namespace {
// The member pointers are taken through T, so each subclass registers these inherited fields under
// its own type.
template <class T>
Engine::TypeInfo::Builder<T> DissolveFields(const char* name) {
    auto info = Engine::TypeInfo::Define<T, Engine::Behaviour>(name);
    info.Field("_dissolveEffectShader", &T::_dissolveEffectShader)
        .Field("_dissolveSpeed", &T::_dissolveSpeed)
        .Field("_dissolveTexture", &T::_dissolveTexture)
        .Field("_dissolveTextureScale", &T::_dissolveTextureScale)
        .Field("_targetRenderers", &T::_targetRenderers);
    return info;
}
}  // namespace

const Engine::TypeInfo& DissolveEffect::Type() {
    static const auto info = DissolveFields<DissolveEffect>("DissolveEffect");
    return info;
}

const Engine::TypeInfo& MutantEffect::Type() {
    static const auto info = DissolveFields<MutantEffect>("MutantEffect");
    return info;
}
