// The registration table: field order and flags, enumerations, and the wire order of remote-callable methods.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/TypeInfo.h"

namespace {

// The gap between Clear and Rain leaves 1 and 2 without a name, so casting 2 to Weather tests how
// an unnamed value prints.
enum class Weather { Clear = 0, Rain = 3, Snow = 4 };

class Gate : public Engine::Behaviour {
public:
    float openTime = 1.5f;
    // Registered with no marker, yet the first test expects it to be non-public; counter gets the
    // same result by passing NonPublic.
    int _hidden = 0;
    int counter = 0;
    // Not registered, so it is absent from AllFields. It starts at -1 so that 42 can only have
    // arrived through the registered call.
    int heard = -1;
    void OnRemoteOpen(int value) { heard = value; }
    void OnRemoteClose() {}
    static const Engine::TypeInfo& Type() {
        // The static is built on the first call and returned by reference afterwards, so its
        // address identifies the type; the registry test compares these addresses. The order of
        // the Field and Remote calls is the order the tests check.
        static const auto info = Engine::TypeInfo::Define<Gate, Engine::Behaviour>("Gate")
                                     .Field("openTime", &Gate::openTime, Engine::FieldAttribute{"Range", {0, 10}})
                                     .Field("_hidden", &Gate::_hidden)
                                     .Field("counter", &Gate::counter, Engine::NonPublic{})
                                     .Remote("OnRemoteOpen", &Gate::OnRemoteOpen, Engine::CallableBy::Host)
                                     .Remote("OnRemoteClose", &Gate::OnRemoteClose, Engine::CallableBy::Anyone);
        return info;
    }
};

class LockedGate : public Gate {
public:
    std::string code;
    void OnRemoteUnlock(std::string) {}
    static const Engine::TypeInfo& Type() {
        // Naming Gate as the base is what makes Gate's fields and remotes appear in LockedGate's
        // lists and makes IsA(Gate::Type()) true.
        static const auto info = Engine::TypeInfo::Define<LockedGate, Gate>("LockedGate")
                                     .Field("code", &LockedGate::code)
                                     .Remote("OnRemoteUnlock", &LockedGate::OnRemoteUnlock, Engine::CallableBy::Owner);
        return info;
    }
};

}  // namespace

TEST(RegistrationTest, FieldsListTheBaseFirstWithTheirFlags) {
    const Engine::TypeInfo& info = LockedGate::Type();
    std::vector<std::string> names;
    std::vector<bool> publics;
    for (const auto* f : info.AllFields()) {
        names.push_back(f->name);
        publics.push_back(f->isPublic);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"openTime", "_hidden", "counter", "code"}));
    EXPECT_EQ(publics, (std::vector<bool>{true, false, false, true}));
    const auto* range = info.FindField("openTime")->FindAttribute("Range");
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->values, (std::vector<double>{0, 10}));
    EXPECT_EQ(info.FindField("code")->type->kind, Engine::ValueKind::String);
    EXPECT_TRUE(info.IsA(Gate::Type()));
    EXPECT_FALSE(Gate::Type().IsA(info));
}

TEST(RegistrationTest, RemoteMethodsListTheTypesOwnBeforeItsBases) {
    std::vector<std::string> order;
    std::vector<Engine::CallableBy> callers;
    // Bases come last here, the reverse of AllFields. OnRemoteOpen is index 1 on LockedGate but 0
    // on Gate, so adding a remote to a derived type shifts the inherited ones.
    for (const auto* r : LockedGate::Type().AllRemotes()) {
        order.push_back(r->name);
        callers.push_back(r->callableBy);
    }
    // This order is the wire index of each method.
    EXPECT_EQ(order, (std::vector<std::string>{"OnRemoteUnlock", "OnRemoteOpen", "OnRemoteClose"}));
    EXPECT_EQ(callers, (std::vector<Engine::CallableBy>{Engine::CallableBy::Owner, Engine::CallableBy::Host,
                                                         Engine::CallableBy::Anyone}));

    Gate gate;
    const auto* open = Gate::Type().AllRemotes()[0];
    ASSERT_EQ(open->parameters.size(), 1u);
    EXPECT_EQ(open->parameters[0]->kind, Engine::ValueKind::Int32);
    // The argument is type-erased, so the std::any must hold an int to match the Int32 parameter
    // checked above.
    open->invoke(&gate, {std::any(42)});
    EXPECT_EQ(gate.heard, 42);
}

TEST(RegistrationTest, EnumerationsByNameAndValue) {
    Engine::TypeInfo::RegisterEnum(Engine::EnumInfo::Define<Weather>("Weather")
                                       .Value("Clear", Weather::Clear)
                                       .Value("Rain", Weather::Rain)
                                       .Value("Snow", Weather::Snow));
    EXPECT_EQ(Engine::EnumToString(Weather::Rain), "Rain");
    EXPECT_EQ(Engine::EnumToString(static_cast<Weather>(2)), "2") << "an unnamed value prints as its number";
    EXPECT_EQ(Engine::EnumParse<Weather>("Snow"), Weather::Snow);
    // An empty optional keeps an unknown name apart from Clear, whose value is 0.
    EXPECT_EQ(Engine::EnumParse<Weather>("Hail"), std::nullopt);
    EXPECT_EQ(Engine::EnumInfo::Find("Weather"), Engine::EnumInfo::Of<Weather>());
}

TEST(RegistrationTest, RegistryFindsTypesByNameAndDynamicType) {
    Engine::RegisterType<Gate>();
    Engine::RegisterType<LockedGate>();
    EXPECT_EQ(Engine::TypeInfo::Find("LockedGate"), &LockedGate::Type());
    LockedGate gate;
    // Through this reference the static type is just Object, so Of has to find the dynamic type.
    const Engine::Object& asObject = gate;
    EXPECT_EQ(Engine::TypeInfo::Of(asObject), &LockedGate::Type());
    auto fresh = Engine::TypeInfo::Find("Gate")->CreateObject();
    EXPECT_NE(dynamic_cast<Gate*>(fresh.get()), nullptr);
}
