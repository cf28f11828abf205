// Enumerations registered by the tables of the types that own or store them: one type registered alone brings its
// enumerations (and its bases' and its records'), and every registered game type names each enumeration its fields
// hold. An executable of its own, so no other test's probe types join the sweep.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/Resources.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/ValueType.h"
#include "engine/testing/EngineTest.h"

namespace {

using Engine::EnumInfo;
using Engine::TypeInfo;

// A signal card: a data asset whose base owns one enumeration and which stores another in an array.
class SignalCardBase : public Engine::DataAsset {
public:
    enum class Colour { Red, Amber, Green };
    Colour colour = Colour::Red;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<SignalCardBase, Engine::DataAsset>("EnumProbeSignalBase")
                                     .Enum(EnumInfo::Define<Colour>("EnumProbeSignalBase.Colour")
                                               .Value("Red", Colour::Red)
                                               .Value("Amber", Colour::Amber)
                                               .Value("Green", Colour::Green))
                                     .Field("colour", &SignalCardBase::colour);
        return info;
    }
};

enum class Pattern { Steady = 0, Blink = 5, Pulse = 9 };

// A record the card holds, which names its own enumeration.
struct Lamp {
    enum class Lens { Clear, Frosted };
    Lens lens = Lens::Clear;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Lamp>("EnumProbeLamp")
                                     .Enum(EnumInfo::Define<Lens>("EnumProbeLamp.Lens")
                                               .Value("Clear", Lens::Clear)
                                               .Value("Frosted", Lens::Frosted))
                                     .Field("lens", &Lamp::lens);
        return info;
    }
};

class SignalCard : public SignalCardBase {
public:
    std::vector<Pattern> patterns;
    std::vector<Lamp> lamps;
    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<SignalCard, SignalCardBase>("EnumProbeSignal")
                                     .Enum(EnumInfo::Define<Pattern>("EnumProbePattern")
                                               .Value("Steady", Pattern::Steady)
                                               .Value("Blink", Pattern::Blink)
                                               .Value("Pulse", Pattern::Pulse))
                                     .Field("patterns", &SignalCard::patterns)
                                     .Field("lamps", &SignalCard::lamps);
        return info;
    }
};

class TypeEnumsTest : public Engine::Testing::EngineTest {};

// The enumeration a field holds, through arrays; null for a field of another kind.
const Engine::ValueType* EnumHeld(const Engine::ValueType* type) {
    while (type && type->kind == Engine::ValueKind::Array && type->element) type = type->element();
    return type && type->kind == Engine::ValueKind::Enum ? type : nullptr;
}

}  // namespace

TEST_F(TypeEnumsTest, RegisteringOneTypeAloneBringsItsOwnItsBasesAndItsRecordsEnumerations) {
    ASSERT_EQ(EnumInfo::Of<Pattern>(), nullptr) << "nothing else names the probe's enumerations";
    ASSERT_EQ(EnumInfo::Of<SignalCardBase::Colour>(), nullptr);
    ASSERT_EQ(EnumInfo::Of<Lamp::Lens>(), nullptr);
    Engine::RegisterType<SignalCard>();

    EXPECT_EQ(Engine::EnumToString(Pattern::Pulse), "Pulse");
    EXPECT_EQ(Engine::EnumParse<SignalCardBase::Colour>("Amber"), SignalCardBase::Colour::Amber);
    EXPECT_EQ(EnumInfo::Find("EnumProbePattern"), EnumInfo::Of<Pattern>());

    const auto root = dataFolder() / "assets";
    std::filesystem::create_directories(root / "Resources");
    std::ofstream(root / "Resources" / "signal.json")
        << R"({"type": "EnumProbeSignal", "colour": "Green", "patterns": ["Blink", "Steady", "Pulse"],
              "lamps": [{"lens": "Frosted"}]})";
    Engine::Resources::SetRoot(root);
    const SignalCard* card = Engine::Resources::Load<SignalCard>("signal");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->colour, SignalCardBase::Colour::Green);
    EXPECT_EQ(card->patterns, (std::vector<Pattern>{Pattern::Blink, Pattern::Steady, Pattern::Pulse}));
    ASSERT_EQ(card->lamps.size(), 1u);
    EXPECT_EQ(card->lamps[0].lens, Lamp::Lens::Frosted) << "the record's enumeration came with the card";

    // Registering again, or a table naming an enumeration registered already, changes nothing and says nothing.
    const EnumInfo* before = EnumInfo::Of<Pattern>();
    Engine::RegisterType<SignalCard>();
    Engine::RegisterType<SignalCardBase>();
    EXPECT_EQ(EnumInfo::Of<Pattern>(), before);
    EXPECT_EQ(log().entries().size(), 0u);
}

// Over every table the game registers (and the records their fields hold): each enumeration a field holds is named
// by that type's own table, and every table naming an enumeration names it as the registry has it.
TEST_F(TypeEnumsTest, EveryGameTypeNamesTheEnumerationsItsFieldsHold) {
    std::vector<const TypeInfo*> pending = TypeInfo::Registered();
    ASSERT_GT(pending.size(), 100u) << "the game's types are registered";
    std::set<const TypeInfo*> seen;
    std::vector<std::string> missing, mismatched;
    while (!pending.empty()) {
        const TypeInfo* type = pending.back();
        pending.pop_back();
        if (!seen.insert(type).second) continue;
        std::set<std::type_index> named;
        for (const EnumInfo& e : type->enums()) {
            named.insert(e.type());
            const EnumInfo* registered = EnumInfo::Find(e.type());
            if (!registered || registered->name() != e.name() || registered->members().size() != e.members().size())
                mismatched.push_back(type->name() + " names " + e.name());
        }
        for (const Engine::FieldInfo& f : type->fields()) {
            for (const Engine::ValueType* t = f.type; t; t = t->element ? t->element() : nullptr) {
                if ((t->kind == Engine::ValueKind::Record || t->kind == Engine::ValueKind::SharedRecord) &&
                    t->recordType)
                    pending.push_back(t->recordType());
                if (t->kind != Engine::ValueKind::Array && t->kind != Engine::ValueKind::SharedRecord) break;
            }
            const Engine::ValueType* held = EnumHeld(f.type);
            if (held && !named.count(held->type)) {
                const EnumInfo* e = held->enumeration ? held->enumeration() : nullptr;
                missing.push_back(type->name() + "." + f.name + " (" + (e ? e->name() : "unregistered") + ")");
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string text = "fields whose enumeration their type's table does not name:";
        for (const auto& m : missing) text += "\n  " + m;
        return text;
    }();
    EXPECT_TRUE(mismatched.empty()) << [&] {
        std::string text = "tables naming an enumeration otherwise than the registry:";
        for (const auto& m : mismatched) text += "\n  " + m;
        return text;
    }();
}
