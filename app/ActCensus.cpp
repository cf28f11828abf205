// The census of acts: the universe read from the shipped files, the game's look-ups for the engine's counters, the
// lines.
//
// Where the universe comes from. Nothing of it is listed by hand: it is read from the asset folder the run plays
// (the same files, so a copy given with --assets has the universe of the copy), through the game's type tables:
// - the actors: every object of the scenes (Scenes/*.json) holding an `Enemy` or the `ServerBoss`, and every
//   template a scene's field names whose root holds one (the spawners' and the boss's wave templates). An object's
//   type is `ServerBoss` or `Turret` by its component, else the enemy template whose root name begins the object's
//   name ("Trooper (Clone)" and the placed "TrooperWest" are both Trooper), else its own name;
// - states: each component of an actor's root whose table (or a base's) has a registered "<Type>::State"
//   enumeration runs that machine: each member is a state;
// - damage: one act per actor type;
// - effects and sounds: what the fields of the components of an actor's objects (root and children) reference:
//   a template that is no actor is an effect, by its root name; a sound bank by its object's name, a clip by its
//   name, and a sound source (`MultiAudioSource`) by the name of the clip it holds;
// - stages: the entries of the boss's `_stageDetails` (the class's own default holds one), by index;
// - menus: every object of the scenes and templates holding a `Menu` (the heading aside), by its name.
// A run counts what the game does against that universe; an act met beyond it (a sound event named in code, say)
// is printed as well.
#include "app/ActCensus.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/MultiAudioSource.h"
#include "audio/MultiSoundBank.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Census.h"
#include "engine/core/Component.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "enemies/Enemy.h"
#include "enemies/ServerBoss.h"
#include "enemies/Turret.h"
#include "enemies/Walker.h"
#include "menus/Menu.h"
#include "menus/MenuHeading.h"

namespace {

using Json = nlohmann::json;

constexpr std::uintmax_t MaxFileBytes = 16u << 20;  // as the engine's scene files
constexpr int MaxJsonDepth = 192;
constexpr int MaxObjectDepth = 64;
constexpr const char* CloneSuffix = " (Clone)";

ActCensus::Universe& Current() {
    static ActCensus::Universe universe;
    return universe;
}

// ---- the actor type of an object ----

std::string TypeOfActor(const std::string& objectName, bool boss, bool turret,
                        const std::set<std::string>& enemyTemplates) {
    if (boss) return "ServerBoss";
    if (turret) return "Turret";
    std::string best;
    for (const std::string& name : enemyTemplates)
        if (name.size() > best.size() && objectName.compare(0, name.size(), name) == 0) best = name;
    if (!best.empty()) return best;
    std::string name = objectName;
    const std::string suffix = CloneSuffix;
    while (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    return name;
}

// The actor is the nearest object, from this one up through its parents, that holds an enemy or the boss.
std::string ActorTypeOf(const Engine::SceneObject& object) {
    int depth = 0;
    for (const Engine::SceneObject* o = &object; o && depth < MaxObjectDepth; ++depth) {
        const bool boss = o->GetComponent<ServerBoss>() != nullptr;
        if (boss || o->GetComponent<Enemy>())
            return TypeOfActor(o->name(), boss, o->GetComponent<Turret>() != nullptr, Current().enemyTemplates);
        const Engine::Transform* parent = o->transform()->parent();
        o = parent ? parent->sceneObject() : nullptr;
    }
    return {};
}

// The boss's stage last counted, per boss; a boss back in Inactive (a restart) begins again.
std::map<const ServerBoss*, int>& StagesCounted() {
    static std::map<const ServerBoss*, int> counted;
    return counted;
}

void CountStage(const ServerBoss& boss, ServerBoss::State state, const std::string& type) {
    auto [entry, added] = StagesCounted().try_emplace(&boss, -1);
    if (state == ServerBoss::State::Inactive) {
        entry->second = -1;
        return;
    }
    const int stage = boss.currentDamageState();
    if (stage == entry->second || stage < 0 || stage >= static_cast<int>(boss._stageDetails.size())) return;
    entry->second = stage;
    Engine::Census::CountAct("stage", type, std::to_string(stage));
}

void OnStateEntered(const Engine::Object& owner, const Engine::EnumInfo* states, std::int64_t state) {
    const auto* component = dynamic_cast<const Engine::Component*>(&owner);
    if (!component || !component->sceneObject()) return;
    const std::string type = Engine::Census::ActorType(component->sceneObject());
    if (type.empty()) return;
    std::optional<std::string> name = states ? states->NameOf(state) : std::nullopt;
    Engine::Census::CountAct("state", type, name ? *name : std::to_string(state));
    if (const auto* boss = dynamic_cast<const ServerBoss*>(component))
        CountStage(*boss, static_cast<ServerBoss::State>(state), type);
}

// The walker's and the boss's machines name their states here, as the other machines' owners do in their tables.
void RegisterStateNames() {
    using W = Walker::State;
    Engine::TypeInfo::RegisterEnum(Engine::EnumInfo::Define<W>("Walker::State")
                                       .Value("Idle", W::Idle)
                                       .Value("Walking", W::Walking)
                                       .Value("Turning", W::Turning)
                                       .Value("Attacking", W::Attacking)
                                       .Value("Melee", W::Melee)
                                       .Value("Cooldown", W::Cooldown)
                                       .Value("Dead", W::Dead));
    using B = ServerBoss::State;
    Engine::TypeInfo::RegisterEnum(Engine::EnumInfo::Define<B>("ServerBoss::State")
                                       .Value("Inactive", B::Inactive)
                                       .Value("WakingUp", B::WakingUp)
                                       .Value("Active", B::Active)
                                       .Value("Spawning", B::Spawning)
                                       .Value("Dying", B::Dying)
                                       .Value("Dead", B::Dead));
}

// ---- the universe ----

std::string LastSegment(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

const Engine::TypeInfo* ComponentType(const Json& component) {
    if (!component.is_object()) return nullptr;
    const auto type = component.find("type");
    return type != component.end() && type->is_string() ? Engine::TypeInfo::Find(type->get<std::string>()) : nullptr;
}

bool Holds(const Json& object, const Engine::TypeInfo& wanted) {
    const auto components = object.find("components");
    if (components == object.end() || !components->is_array()) return false;
    for (const Json& component : *components)
        if (const Engine::TypeInfo* type = ComponentType(component); type && type->IsA(wanted)) return true;
    return false;
}

bool IsActor(const Json& object) { return Holds(object, Enemy::Type()) || Holds(object, ServerBoss::Type()); }

// A menu screen: the heading is a `Menu` too, but the manager keeps it beside the screens and never brings it in.
bool IsMenuScreen(const Json& object) { return Holds(object, Menu::Type()) && !Holds(object, MenuHeading::Type()); }

std::string NameOf(const Json& object) {
    const auto name = object.find("name");
    return name != object.end() && name->is_string() ? name->get<std::string>() : std::string();
}

const Json* Children(const Json& object) {
    const auto children = object.find("children");
    return children != object.end() && children->is_array() ? &*children : nullptr;
}

class UniverseReader {
public:
    explicit UniverseReader(std::filesystem::path assets) : _assets(std::move(assets)) {}

    ActCensus::Universe Read() {
        std::vector<std::filesystem::path> scenes;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(_assets / "Scenes", error))
            if (entry.path().extension() == ".json") scenes.push_back(entry.path());
        std::sort(scenes.begin(), scenes.end());
        // The actors placed, and the templates the scenes' fields name, are found first: an object's type needs
        // the enemy templates' names.
        std::vector<std::pair<const Json*, const Json*>> placed;  // (actor, the roots its references start from)
        for (const auto& scene : scenes) {
            const Json* file = Load(scene);
            if (!file || !file->contains("objects") || !(*file)["objects"].is_array()) continue;
            const Json& roots = (*file)["objects"];
            for (const Json& root : roots) FindActorsAndMenus(root, roots, placed, 0);
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(_assets / "Resources", error)) {
            if (entry.path().extension() != ".json") continue;
            const Json* file = Load(entry.path());
            if (file && file->contains("template")) FindMenus((*file)["template"], 0);
        }
        std::vector<std::pair<std::string, const Json*>> templates;
        for (const std::string& path : _enemyTemplatePaths)
            if (const Json* root = Template(path)) {
                _universe.enemyTemplates.insert(NameOf(*root));
                templates.emplace_back(NameOf(*root), root);
            }
        for (const auto& [name, root] : templates) AddActor(name, *root, nullptr);
        for (const auto& [actor, roots] : placed)
            AddActor(TypeOfActor(NameOf(*actor), Holds(*actor, ServerBoss::Type()), Holds(*actor, Turret::Type()),
                                 _universe.enemyTemplates),
                     *actor, roots);
        return std::move(_universe);
    }

private:
    // A parsed JSON file, read once; null for one that is missing, too large, too deep or no JSON.
    const Json* Load(const std::filesystem::path& file) {
        const std::string key = file.lexically_normal().string();
        if (const auto found = _files.find(key); found != _files.end()) return found->second ? &*found->second : nullptr;
        std::optional<Json>& slot = _files[key];
        std::error_code error;
        const auto size = std::filesystem::file_size(file, error);
        if (error || size > MaxFileBytes) return nullptr;
        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        bool tooDeep = false;
        Json parsed = Json::parse(
            text,
            [&tooDeep](int depth, Json::parse_event_t, Json&) {
                if (depth > MaxJsonDepth) tooDeep = true;
                return depth <= MaxJsonDepth;
            },
            false);
        if (parsed.is_discarded() || tooDeep) return nullptr;
        slot = std::move(parsed);
        return &*slot;
    }

    // The root object of the template at a resource path, or null.
    const Json* Template(const std::string& path) {
        if (path.empty() || path.find("..") != std::string::npos) return nullptr;
        const Json* file = Load(_assets / "Resources" / (path + ".json"));
        if (!file || !file->is_object() || !file->contains("template") || !(*file)["template"].is_object())
            return nullptr;
        return &(*file)["template"];
    }

    // The object at "Root/Child/..." among the roots, or null.
    static const Json* FindObject(const Json& roots, const std::string& path) {
        const Json* level = &roots;
        const Json* found = nullptr;
        std::size_t from = 0;
        for (int depth = 0; depth < MaxObjectDepth && level; ++depth) {
            const auto slash = path.find('/', from);
            const std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
            found = nullptr;
            for (const Json& object : *level)
                if (object.is_object() && NameOf(object) == name) {
                    found = &object;
                    break;
                }
            if (!found || slash == std::string::npos) return found;
            level = Children(*found);
            from = slash + 1;
        }
        return nullptr;
    }

    void FindMenus(const Json& object, int depth) {
        if (!object.is_object() || depth > MaxObjectDepth) return;
        if (IsMenuScreen(object)) _universe.acts["menu"]["-"].insert(Engine::Census::ActToken(NameOf(object)));
        if (const Json* children = Children(object))
            for (const Json& child : *children) FindMenus(child, depth + 1);
    }

    void FindActorsAndMenus(const Json& object, const Json& roots,
                            std::vector<std::pair<const Json*, const Json*>>& placed, int depth) {
        if (!object.is_object() || depth > MaxObjectDepth) return;
        if (IsMenuScreen(object)) _universe.acts["menu"]["-"].insert(Engine::Census::ActToken(NameOf(object)));
        if (IsActor(object)) placed.emplace_back(&object, &roots);
        WalkComponents(object, [this](const Json& value, const Engine::TypeInfo& referenced) {
            // A template a scene names that is an actor is one the level can place.
            if (&referenced != &Engine::SceneObject::Type()) return;
            const std::optional<std::string> asset = AssetOf(value);
            if (const Json* root = asset ? Template(*asset) : nullptr; root && IsActor(*root))
                _enemyTemplatePaths.insert(*asset);
        });
        if (const Json* children = Children(object))
            for (const Json& child : *children) FindActorsAndMenus(child, roots, placed, depth + 1);
    }

    static std::optional<std::string> AssetOf(const Json& value) {
        if (value.is_string()) return value.get<std::string>();
        if (value.is_object())
            if (const auto asset = value.find("asset"); asset != value.end() && asset->is_string())
                return asset->get<std::string>();
        return std::nullopt;
    }
    static std::optional<std::string> ObjectPathOf(const Json& value) {
        if (value.is_object())
            if (const auto object = value.find("object"); object != value.end() && object->is_string())
                return object->get<std::string>();
        return std::nullopt;
    }

    using RefVisitor = std::function<void(const Json& value, const Engine::TypeInfo& referenced)>;

    // Each reference the object's own components hold, with the type its field refers to.
    static void WalkComponents(const Json& object, const RefVisitor& visit) {
        const auto components = object.find("components");
        if (components == object.end() || !components->is_array()) return;
        for (const Json& component : *components)
            if (const Engine::TypeInfo* type = ComponentType(component)) WalkFields(component, *type, visit, 0);
    }
    static void WalkFields(const Json& record, const Engine::TypeInfo& type, const RefVisitor& visit, int depth) {
        if (!record.is_object() || depth > MaxObjectDepth) return;
        for (const auto& [key, value] : record.items())
            if (const Engine::FieldInfo* field = type.FindField(key); field && field->type)
                WalkValue(value, *field->type, visit, depth + 1);
    }
    static void WalkValue(const Json& value, const Engine::ValueType& type, const RefVisitor& visit, int depth) {
        if (depth > MaxObjectDepth) return;
        switch (type.kind) {
            case Engine::ValueKind::ObjectRef:
                if (const Engine::TypeInfo* referenced = type.recordType ? type.recordType() : nullptr)
                    visit(value, *referenced);
                break;
            case Engine::ValueKind::Array:
                if (value.is_array() && type.element)
                    for (const Json& element : value) WalkValue(element, *type.element(), visit, depth + 1);
                break;
            case Engine::ValueKind::Record:
            case Engine::ValueKind::SharedRecord:
                if (type.recordType) WalkFields(value, *type.recordType(), visit, depth + 1);
                break;
            default: break;
        }
    }

    // The acts of one actor (a template's root or a placed object) of the type: `roots` are the objects its
    // references to scene objects start from (null for a template: its own root).
    void AddActor(const std::string& type, const Json& actor, const Json* roots) {
        auto& acts = _universe.acts;
        acts["damage"][type].insert("-");
        const Json ownRoot = roots ? Json() : Json::array({actor});
        const Json& from = roots ? *roots : ownRoot;
        if (const auto components = actor.find("components"); components != actor.end() && components->is_array())
            for (const Json& component : *components)
                for (const Engine::TypeInfo* t = ComponentType(component); t; t = t->base())
                    if (const Engine::EnumInfo* states = Engine::EnumInfo::Find(t->name() + "::State"))
                        for (const auto& member : states->members()) acts["state"][type].insert(member.name);
        for (const Json& component : actor.value("components", Json::array())) {
            const Engine::TypeInfo* t = ComponentType(component);
            if (!t || !t->IsA(ServerBoss::Type())) continue;
            const auto stages = component.find("_stageDetails");
            const std::size_t count = stages != component.end() && stages->is_array() ? stages->size() : 1;
            for (std::size_t i = 0; i < count; ++i) acts["stage"][type].insert(std::to_string(i));
        }
        AddEffectsAndSounds(type, actor, from, 0);
    }

    void AddEffectsAndSounds(const std::string& type, const Json& object, const Json& roots, int depth) {
        if (!object.is_object() || depth > MaxObjectDepth) return;
        auto& effects = _universe.acts["effect"][type];
        auto& sounds = _universe.acts["sound"][type];
        WalkComponents(object, [&](const Json& value, const Engine::TypeInfo& referenced) {
            const std::optional<std::string> asset = AssetOf(value);
            const std::optional<std::string> path = ObjectPathOf(value);
            if (&referenced == &Engine::SceneObject::Type()) {
                if (const Json* root = asset ? Template(*asset) : nullptr; root && !IsActor(*root))
                    effects.insert(Engine::Census::ActToken(NameOf(*root)));
            } else if (referenced.IsA(MultiSoundBank::Type())) {
                if (const Json* root = asset ? Template(*asset) : nullptr)
                    sounds.insert(Engine::Census::ActToken(NameOf(*root)));
                else if (path)
                    sounds.insert(Engine::Census::ActToken(LastSegment(*path)));
            } else if (referenced.IsA(Engine::AudioClip::Type())) {
                if (asset) sounds.insert(Engine::Census::ActToken(LastSegment(*asset)));
            } else if (referenced.IsA(MultiAudioSource::Type()) && path) {
                const Json* source = FindObject(roots, *path);
                for (const Json& component : source ? source->value("components", Json::array()) : Json::array())
                    if (const Engine::TypeInfo* t = ComponentType(component); t && t->IsA(MultiAudioSource::Type()))
                        if (const std::optional<std::string> clip = AssetOf(component.value("_clip", Json())))
                            sounds.insert(Engine::Census::ActToken(LastSegment(*clip)));
            }
        });
        if (const Json* children = Children(object))
            for (const Json& child : *children) AddEffectsAndSounds(type, child, roots, depth + 1);
    }

    std::filesystem::path _assets;
    std::map<std::string, std::optional<Json>> _files;
    std::set<std::string> _enemyTemplatePaths;
    ActCensus::Universe _universe;
};

}  // namespace

ActCensus::Universe ActCensus::Read(const std::filesystem::path& assetsFolder) {
    RegisterStateNames();
    return UniverseReader(assetsFolder).Read();
}

void ActCensus::Start(const std::filesystem::path& assetsFolder) {
    Current() = Read(assetsFolder);
    StagesCounted().clear();
    Engine::Census::StartActs(ActorTypeOf, OnStateEntered);
}

void ActCensus::Print(std::FILE* out) {
    std::map<std::string, std::map<std::string, std::map<std::string, double>>> lines;
    for (const auto& [kind, types] : Current().acts)
        for (const auto& [type, names] : types)
            for (const std::string& name : names) lines[kind][type][name];
    for (const Engine::Census::Act& act : Engine::Census::Acts()) lines[act.kind][act.type][act.name] += act.amount;
    for (const auto& [kind, types] : lines)
        for (const auto& [type, names] : types)
            for (const auto& [name, amount] : names)
                // Hit points are counted whole, rounded up, so a graze shows as met.
                std::fprintf(out, "census: act %s %s %s %llu\n", kind.c_str(), type.c_str(), name.c_str(),
                             static_cast<unsigned long long>(std::ceil(std::max(amount, 0.0))));
    std::fflush(out);
    Engine::Census::StopActs();
    StagesCounted().clear();
}
