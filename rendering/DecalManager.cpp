// Decal placement by probing rays, the proximity rule and eviction out of view before the oldest.
#include "rendering/DecalManager.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/FlatSprite.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/GraphicsSettings.h"

// Puts a copy of a template onto level geometry and keeps a list of the copies. Both static entry
// points hand over to Place on the single manager and give null without one. Place probes the
// surface, tests the footprint, makes the copy, and only then touches the list: it drops close
// neighbours, evicts one if the list is still full, and appends the newcomer. Appending keeps the
// list in order of age, which EvictOne relies on.
Engine::SceneObject* DecalManager::CreateDecal(const Engine::SceneObject* decalTemplate,
                                               const Engine::RaycastHit& hit) {
    DecalManager* manager = instance();
    return manager && decalTemplate ? manager->Place(decalTemplate, hit) : nullptr;
}

Engine::SceneObject* DecalManager::CreateRandomDecal(const std::vector<Engine::Ref<Engine::SceneObject>>& templates,
                                                     const Engine::RaycastHit& hit) {
    DecalManager* manager = instance();
    if (!manager || templates.empty()) return nullptr;
    const std::size_t picked = manager->_stream() % templates.size();
    const Engine::SceneObject* chosen = templates[picked].get();
    return chosen ? manager->Place(chosen, hit) : nullptr;
}

Engine::SceneObject* DecalManager::Place(const Engine::SceneObject* decalTemplate, const Engine::RaycastHit& hit) {
    if (Engine::QualitySettings::GetQualityLevel() < 2) return nullptr;
    // A zero normal gives no direction to probe along; written this way the test turns away a NaN
    // length too.
    if (hit.isTrigger() || !(Engine::SqrMagnitude(hit.normal) > 0)) return nullptr;
    // A template without a sprite counts as a point: all four corner rays then start at the
    // centre.
    const Engine::FlatSprite* sprite = decalTemplate->GetComponent<Engine::FlatSprite>();
    const float w = sprite ? sprite->width : 0;
    const float h = sprite ? sprite->height : 0;

    // Re-find the surface just behind the hit on the layers decals may lie on.
    const float probe = 2 * _decalHoverDistance;
    // With a unit normal and a hover distance of 0.01, the ray starts 0.01 in front of the hit and
    // is 0.02 long, so it ends 0.01 behind it.
    const Engine::Vector3 origin = hit.point + hit.normal * _decalHoverDistance;
    Engine::RaycastHit surface;
    // A trigger volume is no surface to lie on.
    if (!Engine::Physics::Raycast(origin, -hit.normal, surface, probe, static_cast<std::uint32_t>(_decalSurfaceMask)) ||
        surface.isTrigger())
        return nullptr;
    const Engine::Vector3 p = surface.point;
    const Engine::Vector3 n = surface.normal;

    // Whole degrees from 0 to 359, drawn after the surface probe so that a miss there does not
    // advance the stream.
    const int spin = static_cast<int>(_stream() % 360);
    // The spin about the forward axis applies first, then that axis is turned onto the normal, so
    // the mark rotates within the surface's plane.
    const Engine::Quaternion q =
        Engine::LookRotation(n) * Engine::AngleAxis(static_cast<float>(spin), Engine::Vector3Forward);

    // The whole footprint must lie on one flat surface: no corner overhangs an edge or meets a bend.
    const Engine::Vector3 corners[] = {{-w / 2, -h / 2, 0}, {-w / 2, h / 2, 0}, {w / 2, -h / 2, 0}, {w / 2, h / 2, 0}};
    // Corners are offsets in the mark's own plane, turned by the same rotation and probed from the
    // same height as the centre.
    for (const Engine::Vector3& c : corners) {
        Engine::RaycastHit cornerHit;
        if (!Engine::Physics::Raycast(origin + q * c, -n, cornerHit, probe,
                                      static_cast<std::uint32_t>(_decalSurfaceMask)) ||
            cornerHit.isTrigger())
            return nullptr;
        if (Engine::Angle(cornerHit.normal, n) > FlatnessToleranceDegrees) return nullptr;
    }

    // Lifted off the surface by the hover distance, so the two do not share a depth and flicker.
    Engine::SceneObject* decal = Engine::Instantiate(decalTemplate, p + n * _decalHoverDistance, q, transform());
    if (!decal) return nullptr;

    const Engine::Vector3 placed = decal->transform()->position();
    // The new decal is not listed yet, so it cannot remove itself. Entries whose object is gone
    // are dropped here too and no longer count toward the limit.
    std::erase_if(_decalList, [&](const Engine::Ref<Engine::SceneObject>& old) {
        Engine::SceneObject* o = old.get();
        if (!o) return true;
        if (Engine::Distance(o->transform()->position(), placed) >= _minDecalDistance) return false;
        Engine::Object::Destroy(o);
        return true;
    });
    // Checked after the neighbours went, since they may have made room already. With a limit of 10
    // and 10 held, one leaves and the newcomer makes 10 again.
    if (static_cast<int>(_decalList.size()) >= _maxDecals) EvictOne();
    _decalList.emplace_back(decal);
    return decal;
}

void DecalManager::EvictOne() {
    if (_decalList.empty()) return;
    // Index 0 is the oldest, and stays the choice when there is no main camera or every decal is
    // in view.
    std::size_t chosen = 0;
    if (const Engine::Camera* camera = Engine::Camera::main()) {
        for (std::size_t i = 0; i < _decalList.size(); ++i) {
            const Engine::SceneObject* o = _decalList[i].get();
            // An entry without an object is the cheapest to give up: nothing on screen changes.
            if (!o) {
                chosen = i;
                break;
            }
            const Engine::Vector3 v = camera->WorldToViewportPoint(o->transform()->position());
            // The view spans 0 to 1 on both axes, so a decal at x 1.2 is past the right edge. The
            // search runs from the oldest, so the oldest one out of view goes.
            if (v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1) {
                chosen = i;
                break;
            }
        }
    }
    if (Engine::SceneObject* o = _decalList[chosen].get()) Engine::Object::Destroy(o);
    _decalList.erase(_decalList.begin() + static_cast<std::ptrdiff_t>(chosen));
}

void DecalManager::Reset() {
    for (const auto& decal : _decalList)
        if (Engine::SceneObject* o = decal.get()) Engine::Object::Destroy(o);
    _decalList.clear();
}

const Engine::TypeInfo& DecalManager::Type() {
    static const auto info = Engine::TypeInfo::Define<DecalManager, Engine::Behaviour>("DecalManager")
                                 .Field("_maxDecals", &DecalManager::_maxDecals)
                                 .Field("_minDecalDistance", &DecalManager::_minDecalDistance)
                                 .Field("_decalSurfaceMask", &DecalManager::_decalSurfaceMask)
                                 .Field("_decalHoverDistance", &DecalManager::_decalHoverDistance)
                                 .Message("OnRestartLevel", &DecalManager::OnRestartLevel);
    return info;
}
