// The registry of type tables, and the look-ups over a table and its bases.
#include "engine/core/TypeInfo.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

// Maps C++ types and names to registered tables and answers look-ups that run along a table's
// chain of bases. Register fills two maps and raises a shared version count when a type is new.
// That count drives the derived data: FieldList drops its gathered lists and EnsureTree renumbers
// the type tree on the first use after it moves, so registering costs little by itself. The
// numbering lets IsA replace a walk up the bases with one subtraction. Tables are held by pointer,
// so a registered table must outlive its use here.
struct Registry {
    std::unordered_map<std::type_index, const TypeInfo*> byType;
    std::map<std::string, const TypeInfo*, std::less<>> byName;
};

Registry& Types() {
    // Built on the first call, so a table can be registered during static initialisation, whatever
    // order the source files are initialised in.
    static Registry registry;
    return registry;
}

}  // namespace

const FieldAttribute* FieldInfo::FindAttribute(std::string_view attributeName) const {
    for (const auto& a : attributes)
        if (a.name == attributeName) return &a;
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const FieldInfo*> all = _base ? _base->AllFields() : std::vector<const FieldInfo*>{};
    for (const auto& f : _fields) all.push_back(&f);
    return all;
}

const std::vector<const FieldInfo*>& TypeInfo::FieldList() const {
    // Each thread gathers its own lists, so the cache needs no lock. Adding an entry to an
    // unordered_map leaves references to the others valid, so a list already handed out survives
    // look-ups for other types.
    thread_local std::unordered_map<const TypeInfo*, std::vector<const FieldInfo*>> lists;
    thread_local unsigned version = ~0u;
    if (version != Detail::typeRegistryVersion) {
        lists.clear();
        version = Detail::typeRegistryVersion;
    }
    auto [at, added] = lists.try_emplace(this);
    if (added) at->second = AllFields();
    return at->second;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    // Own fields are searched first, so a field hides a base's field of the same name here, while
    // AllFields lists both.
    for (const auto& f : _fields)
        if (f.name == fieldName) return &f;
    return _base ? _base->FindField(fieldName) : nullptr;
}

const MessageInfo* TypeInfo::FindMessage(std::string_view messageName) const {
    return FindMessage(MessageNameId(messageName));
}

void TypeInfo::BuildMessageIndex() const {
    auto& byId = _messageIndex.byId;
    byId.clear();
    for (const TypeInfo* t = this; t; t = t->_base)
        for (const auto& m : t->_messages) {
            const auto slot = static_cast<std::size_t>(m.nameId);
            // Ids index the table directly and gaps stay null: with own receivers at ids 2 and 5
            // and base ones at 5 and 7, the table has 8 slots and slot 5 keeps the type's own.
            if (slot >= byId.size()) byId.resize(slot + 1, nullptr);
            if (!byId[slot]) byId[slot] = &m;  // the type's own first, then its bases' in order
        }
    _messageIndex.built = true;
}

std::vector<const RemoteInfo*> TypeInfo::AllRemotes() const {
    std::vector<const RemoteInfo*> all;
    // Own methods take the first indices: with two here and three in the base, the base's first is
    // index 2, so adding one here shifts all the base's.
    for (const auto& r : _remotes) all.push_back(&r);
    if (_base)
        for (const auto* r : _base->AllRemotes()) all.push_back(r);
    return all;
}

namespace {
unsigned numberedVersion = ~0u;
}  // namespace

// Numbers every registered table and its bases in pre-order of the tree their base links make. Children are taken in
// name order, so the numbers do not depend on the registry's hashing.
void TypeInfo::NumberTree() {
    std::vector<const TypeInfo*> all;
    std::unordered_map<const TypeInfo*, std::vector<const TypeInfo*>> children;
    for (const auto& [type, info] : Types().byType)
        for (const TypeInfo* t = info; t; t = t->base()) {
            // A table already collected had its bases collected in the same walk, so the rest of
            // this chain can be skipped.
            if (children.count(t)) break;
            children[t];
            all.push_back(t);
        }
    std::vector<const TypeInfo*> roots;
    for (const TypeInfo* t : all) (t->base() ? children[t->base()] : roots).push_back(t);
    const auto byName = [](const TypeInfo* a, const TypeInfo* b) {
        // Equal names fall back to the address, so different tables never compare as equal.
        return a->name() != b->name() ? a->name() < b->name() : std::less<>()(a, b);
    };
    std::sort(roots.begin(), roots.end(), byName);
    for (auto& [parent, list] : children) std::sort(list.begin(), list.end(), byName);

    // Starts at 1 because zero marks a table without a number.
    unsigned next = 1;
    // Depth first without recursion: a table is numbered when entered and sized when its subtree is done.
    struct Step {
        const TypeInfo* table;
        std::size_t child;
    };
    std::vector<Step> stack;
    for (const TypeInfo* root : roots) {
        stack.push_back({root, 0});
        root->_treeIndex = next++;
        while (!stack.empty()) {
            Step& top = stack.back();
            const auto& list = children[top.table];
            if (top.child < list.size()) {
                const TypeInfo* child = list[top.child++];
                child->_treeIndex = next++;
                // This may move the stack's storage and leave `top` dangling, so the child counter
                // is advanced before it and `top` is not used after it.
                stack.push_back({child, 0});
            } else {
                // If A has children B and C, and B has D, the numbers are A 1, B 2, D 3, C 4. B is
                // left when next is 4, giving size 2, and A when next is 5, giving size 4.
                top.table->_treeSize = next - top.table->_treeIndex;
                stack.pop_back();
            }
        }
    }
    numberedVersion = Detail::typeRegistryVersion;
}

void TypeInfo::EnsureTree() {
    if (numberedVersion != Detail::typeRegistryVersion) NumberTree();
}

unsigned TypeInfo::treeIndex() const {
    EnsureTree();
    return _treeIndex;
}

unsigned TypeInfo::treeSize() const {
    EnsureTree();
    return _treeSize;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    EnsureTree();
    // One unsigned comparison tests both ends of the range. With B at 2 and size 2, D at 3 gives 1
    // and passes, C at 4 gives 2 and fails, and A at 1 wraps to a huge number and fails.
    if (_treeIndex && other._treeIndex) return _treeIndex - other._treeIndex < other._treeSize;
    for (const TypeInfo* t = this; t; t = t->_base)
        if (t == &other) return true;
    return false;
}

namespace {

// The enumerations a table names, its bases' and those of the records its fields hold (through arrays and shared
// pointers), each table once.
void RegisterEnumsOf(const TypeInfo& info, std::vector<const TypeInfo*>& done) {
    for (const TypeInfo* t = &info; t; t = t->base()) {
        // Also ends the recursion for records that hold themselves, for example through an array.
        if (std::find(done.begin(), done.end(), t) != done.end()) return;
        done.push_back(t);
        for (const EnumInfo& e : t->enums())
            if (!EnumInfo::Find(e.type())) TypeInfo::RegisterEnum(e);
        for (const FieldInfo& f : t->fields())
            for (const ValueType* v = f.type; v; v = v->element ? v->element() : nullptr) {
                if ((v->kind == ValueKind::Record || v->kind == ValueKind::SharedRecord) && v->recordType)
                    RegisterEnumsOf(*v->recordType(), done);
                if (v->kind != ValueKind::Array && v->kind != ValueKind::SharedRecord) break;
            }
    }
}

}  // namespace

void TypeInfo::Register(const TypeInfo& info) {
    std::vector<const TypeInfo*> done;
    RegisterEnumsOf(info, done);
    auto& registry = Types();
    // An existing entry is left as it is, so registering the same table twice changes nothing and
    // does not raise the version.
    auto [it, added] = registry.byType.emplace(info.type(), &info);
    if (!added && it->second != &info) {
        Debug::LogError("Two registration tables for the type " + info.name());
        return;
    }
    registry.byName.emplace(info.name(), &info);
    if (added) ++Detail::typeRegistryVersion;
}

std::vector<const TypeInfo*> TypeInfo::Registered() {
    std::vector<const TypeInfo*> all;
    for (const auto& [type, info] : Types().byType) all.push_back(info);
    return all;
}

unsigned TypeInfo::registryVersion() { return Detail::typeRegistryVersion; }

const TypeInfo* TypeInfo::Find(std::type_index type) {
    const auto& byType = Types().byType;
    auto it = byType.find(type);
    return it == byType.end() ? nullptr : it->second;
}

const TypeInfo* TypeInfo::Find(std::string_view typeName) {
    const auto& byName = Types().byName;
    auto it = byName.find(typeName);
    return it == byName.end() ? nullptr : it->second;
}

// typeid gives the object's dynamic type and the match is exact, so an unregistered derived type
// yields null even when its base is registered.
const TypeInfo* TypeInfo::Of(const Object& object) { return Find(typeid(object)); }

}  // namespace Engine
