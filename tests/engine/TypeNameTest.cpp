// Log lines name types as people read them: by their registered names, else as C++ spells them, never mangled.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeindex>

#include "engine/core/Behaviour.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/testing/EngineTest.h"

namespace Outside {

// Checks how types are named in the log, first by asking Debug for names and then by provoking
// real engine errors. Listed and Tint are registered under names unlike their C++ ones, so a
// lookup that ignored the registration would show. Loose and Unlisted are left unregistered to
// reach the fallback. The second test steps, clones and messages one object that carries both
// components.
enum class Tint { Red, Blue };
enum class Unlisted { A };

// Registered under a name of its own.
class Listed : public Engine::Behaviour {
public:
    void Take(int) {}
    static const Engine::TypeInfo& Type() {
        // Binding Take by its member pointer tells the engine that the message takes an int, which
        // the mismatch error relies on.
        static const auto info =
            Engine::TypeInfo::Define<Listed, Engine::Behaviour>("ListedProbe").Message("Take", &Listed::Take);
        return info;
    }
};

// Never registered; fails in its update.
class Loose : public Engine::Behaviour {
protected:
    // The exception leaves through a call the engine makes, so the engine has to catch it and log
    // it with the type and the object.
    void Update() override { throw std::runtime_error("broken"); }
};

}  // namespace Outside

namespace {

using Engine::Debug;
using Engine::LogLevel;

class TypeNameTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::RegisterType<Outside::Listed>();
        Engine::TypeInfo::RegisterEnum(Engine::EnumInfo::Define<Outside::Tint>("TintProbe")
                                           .Value("Red", Outside::Tint::Red)
                                           .Value("Blue", Outside::Tint::Blue));
    }
};

TEST_F(TypeNameTest, RegisteredNamesFirstThenTheCppSpelling) {
    struct Case {
        std::type_index type;
        const char* name;
    };
    const Case cases[] = {
        {typeid(Outside::Listed), "ListedProbe"},
        {typeid(Outside::Tint), "TintProbe"},
        {typeid(Outside::Loose), "Outside::Loose"},
        {typeid(Outside::Unlisted), "Outside::Unlisted"},
        {typeid(int), "int"},
        {typeid(std::string), "std::string"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Debug::TypeName(c.type), c.name);
    // Text that can't be demangled comes back unchanged.
    EXPECT_EQ(Debug::DemangledName("not a mangled name"), "not a mangled name");
}

TEST_F(TypeNameTest, EngineErrorLinesUseTheReadableNames) {
    Engine::SceneObject* object = Engine::SceneObject::Create("Thing");
    object->AddComponent<Outside::Listed>();
    object->AddComponent<Outside::Loose>();
    Step();
    EXPECT_TRUE(log().Contains("Exception in Outside::Loose on Thing: broken", LogLevel::Error));

    // Clearing first keeps an earlier line from satisfying the next check.
    log().Clear();
    Engine::Instantiate(object);
    EXPECT_TRUE(log().Contains("the component Outside::Loose of Thing has no registered type", LogLevel::Error));

    log().Clear();
    // The argument's type is compared with the bound parameter, so a string for an int is logged
    // as an error.
    object->SendMessage("Take", std::string("text"));
    EXPECT_TRUE(log().Contains("of ListedProbe: it takes int, the message carries std::string", LogLevel::Error));
}

}  // namespace
