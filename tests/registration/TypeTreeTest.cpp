// The game's type tables against its classes: a component look-up by type trusts each table's base, so every base
// must be the class's real one, and the tree's numbers must say what the base links say.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/testing/EngineTest.h"
#include "registration/RegisterGameTypes.h"

namespace {

// Works out the answer the slow way, as a yardstick for IsA: it climbs from the type through
// base() until it meets the other or runs out of bases. The climb starts at the type itself, so a
// type counts as being of its own kind. Tables are compared by address.
bool ByBaseLinks(const Engine::TypeInfo& type, const Engine::TypeInfo& of) {
    for (const Engine::TypeInfo* t = &type; t; t = t->base())
        if (t == &of) return true;
    return false;
}

}  // namespace

class TypeTreeTest : public Engine::Testing::EngineTest {};

TEST_F(TypeTreeTest, EveryRegisteredComponentsTableAgreesWithItsClass) {
    RegisterGameTypes();
    const std::vector<const Engine::TypeInfo*> all = Engine::TypeInfo::Registered();
    std::vector<std::string> wrong;
    std::vector<std::string> checked;
    for (const Engine::TypeInfo* type : all) {
        // Only a type that can be made yields an object to question. Abstract components are
        // passed over here but still take part below as the other type.
        if (!type->isCreatable() || !type->IsA(Engine::Component::Type())) continue;
        const std::unique_ptr<Engine::Object> made = type->CreateObject();
        ASSERT_NE(made, nullptr) << type->name();
        checked.push_back(type->name());
        for (const Engine::TypeInfo* other : all) {
            if (!other->isObject()) continue;
            const bool byClass = other->IsInstance(*made);
            // Catches errors both ways: a table claiming a base the class lacks, and a class with
            // a base its table leaves out.
            if (type->IsA(*other) != byClass)
                wrong.push_back(type->name() + (byClass ? " is a " : " is not a ") + other->name() +
                                " but its table says otherwise");
            if (type->IsA(*other) != ByBaseLinks(*type, *other))
                wrong.push_back(type->name() + " and " + other->name() + ": the numbers disagree with the bases");
        }
    }
    // An empty sweep would find nothing wrong, so a few known components must be among those
    // checked.
    for (const char* game : {"Player", "PlayerBot", "PlayerMovement", "EnemyAI", "Transform"})
        EXPECT_NE(std::find(checked.begin(), checked.end(), game), checked.end()) << game << " was not checked";
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}
