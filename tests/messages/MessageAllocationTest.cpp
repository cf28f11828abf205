// A send allocates nothing for any argument the game sends: counts, amounts, positions, clip event texts, death and
// revival records, hit records and objects, by resolved name and by text, to one object, a hierarchy or every object.
// This executable counts every allocation its own thread makes while a send runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/MessageName.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Math.h"
#include "engine/testing/EngineTest.h"
#include "player/Actor.h"
#include "player/DamageInfo.h"
#include "player/DeathInfo.h"
#include "player/ResurrectionInfo.h"

namespace {
// Replaces the program's operator new with one that counts while a flag is up, and uses it to
// measure single sends. Witness components on a root object and its child keep what they receive,
// so each row of the case table is checked twice: nothing was allocated, and the value arrived.
// AllocationsOf runs a send once to warm up and once counted, raising the flag only for the second
// run. The flag and the counter are all that the hook and the fixture share. A closing test sends
// a text that must allocate, so a zero elsewhere carries weight.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;
}  // namespace

// Every allocation goes through malloc and free, so the pair matches whichever form of new made it.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    // The standard array and nothrow forms call this one by default, so their requests are counted
    // here too.
    if (counting) ++allocations;
    // malloc(0) may return null, which would read as a failure here, so an empty request asks for
    // one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* pointer) noexcept {
    std::free(pointer);
}
// The compiler may choose this form when it knows the size. Both forms have to end in free,
// because every block from the operator above came from malloc.
void operator delete(void* pointer, std::size_t) noexcept {
    std::free(pointer);
}

namespace {

using Engine::Msg;
using Engine::SceneObject;
using Engine::SendMessageOptions;

// Takes each argument kind as the game's receivers declare it and keeps what arrived.
class Witness : public Engine::Behaviour {
public:
    // Each field starts at a value that no row of the table sends, so a message that never arrives
    // fails its row.
    int count = 0;
    float amount = 0;
    Engine::Vector3 spot{0, 0, 0};
    std::string text;
    int deathWeapon = 0;
    Engine::Vector3 revivedAt{0, 0, 0};
    float hitAmount = 0;
    SceneObject* object = nullptr;

    void OnCount(int value) { count = value; }
    void OnAmount(float value) { amount = value; }
    void OnSpot(Engine::Vector3 value) { spot = value; }
    // Assigning from a named string copies the characters into the buffer text already has, so
    // storing costs nothing while the capacity suffices.
    void OnClipEvent(std::string value) { text.assign(value); }  // the buffer was sized before the send
    void OnDeath(DeathInfo info) { deathWeapon = info.weaponIndex; }
    void OnResurrection(ResurrectionInfo info) { revivedAt = info.position; }
    // Taking the pointer by value only raises its reference count; the record itself is not
    // copied.
    void OnDamageInflicted(std::shared_ptr<DamageInfo> info) { hitAmount = info->damageAmount; }
    void OnObject(SceneObject* value) { object = value; }

    // Runs between the warm-up send and the counted one, so what a test finds afterwards came from
    // the counted send.
    void Clear() {
        count = 0;
        amount = 0;
        spot = Engine::Vector3(0, 0, 0);
        text.clear();  // keeps its buffer
        deathWeapon = 0;
        revivedAt = Engine::Vector3(0, 0, 0);
        hitAmount = 0;
        object = nullptr;
    }

    // Built once, on the first call. The texts are the names a send looks up, so they must match
    // those in the table, whether given as Msg or as plain text.
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<Witness, Engine::Behaviour>("AllocationWitness")
                                     .Message("OnCount", &Witness::OnCount)
                                     .Message("OnAmount", &Witness::OnAmount)
                                     .Message("OnSpot", &Witness::OnSpot)
                                     .Message("OnClipEvent", &Witness::OnClipEvent)
                                     .Message("OnDeath", &Witness::OnDeath)
                                     .Message("OnResurrection", &Witness::OnResurrection)
                                     .Message("OnDamageInflicted", &Witness::OnDamageInflicted)
                                     .Message("OnObject", &Witness::OnObject);
        return info;
    }
};

class MessageAllocationTest : public Engine::Testing::EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::RegisterType<Witness>();
        root = SceneObject::Create("root");
        child = SceneObject::Create("child");
        // The broadcast row starts at the root and has to reach this child as well.
        child->transform()->SetParent(root->transform());
        witness = root->AddComponent<Witness>();
        childWitness = child->AddComponent<Witness>();
        // Made here, so the record's own allocation falls outside every counted send. 12.5 is
        // exact in binary, which lets the rows compare it with ==.
        hit = std::make_shared<DamageInfo>();
        hit->damageAmount = 12.5f;
    }

    // The allocations of one send, made after a first send of the same kind has grown what a send reuses.
    std::size_t AllocationsOf(const std::function<void()>& send) {
        send();
        witness->Clear();
        // Dropped just before the counted run, since the total of an earlier call would otherwise
        // carry over.
        allocations = 0;
        counting = true;
        send();
        counting = false;
        return allocations;
    }

    SceneObject* root = nullptr;
    SceneObject* child = nullptr;
    Witness* witness = nullptr;
    Witness* childWitness = nullptr;
    std::shared_ptr<DamageInfo> hit;
};

}  // namespace

TEST_F(MessageAllocationTest, NoArgumentTheGameSendsAllocates) {
    const std::string footstep = "Footstep";
    // Room for the eight characters of "Footstep" and more, so the receiver's own copy cannot add
    // to the count.
    witness->text.reserve(32);
    // The kind labels a failure, send performs the row's message on the fixture it is handed, and
    // arrived looks at the root's witness alone.
    struct Case {
        const char* kind;
        std::function<void(MessageAllocationTest&)> send;
        std::function<bool(const Witness&)> arrived;
    };
    const Case cases[] = {
        {"an int", [](auto& t) { t.root->SendMessage(Msg<"OnCount">, 3); }, [](auto& w) { return w.count == 3; }},
        {"an int by text", [](auto& t) { t.root->SendMessage("OnCount", 4); }, [](auto& w) { return w.count == 4; }},
        {"a float", [](auto& t) { t.root->SendMessage(Msg<"OnAmount">, 0.5f); },
         [](auto& w) { return w.amount == 0.5f; }},
        {"a vector", [](auto& t) { t.root->SendMessage(Msg<"OnSpot">, Engine::Vector3(1, 2, 3)); },
         [](auto& w) { return w.spot == Engine::Vector3(1, 2, 3); }},
        {"a vector by text", [](auto& t) { t.root->SendMessage("OnSpot", Engine::Vector3(4, 5, 6)); },
         [](auto& w) { return w.spot == Engine::Vector3(4, 5, 6); }},
        {"a literal text", [](auto& t) { t.root->SendMessage(Msg<"OnClipEvent">, "Footstep"); },
         [](auto& w) { return w.text == "Footstep"; }},
        {"a clip event's text by its name from data",
         [&footstep](auto& t) {
             // The text already exists outside the send, so only passing it on is measured, with
             // the message name looked up at run time.
             t.root->SendMessage(std::string_view("OnClipEvent"), footstep, SendMessageOptions::DontRequireReceiver);
         },
         [](auto& w) { return w.text == "Footstep"; }},
        {"a death record", [](auto& t) { t.root->SendMessage(Msg<"OnDeath">, DeathInfo(nullptr, 2)); },
         [](auto& w) { return w.deathWeapon == 2; }},
        {"a revival record",
         [](auto& t) {
             // The record is built inside the send, so its construction is counted along with the
             // delivery.
             t.root->SendMessage(Msg<"OnResurrection">,
                                 ResurrectionInfo(Engine::Vector3(7, 8, 9), Engine::QuaternionIdentity));
         },
         [](auto& w) { return w.revivedAt == Engine::Vector3(7, 8, 9); }},
        {"a hit record", [](auto& t) { t.root->SendMessage(Msg<"OnDamageInflicted">, t.hit); },
         [](auto& w) { return w.hitAmount == 12.5f; }},
        {"an object", [](auto& t) { t.root->SendMessage(Msg<"OnObject">, t.child); },
         [](auto& w) { return w.object != nullptr && w.object->name() == "child"; }},
        {"a broadcast of a vector", [](auto& t) { t.root->BroadcastMessage(Msg<"OnSpot">, Engine::Vector3(0, 1, 0)); },
         [](auto& w) { return w.spot == Engine::Vector3(0, 1, 0); }},
        {"a record to every object", [](auto& t) { SceneObject::SendMessageToAll(Msg<"OnDamageInflicted">, t.hit); },
         [](auto& w) { return w.hitAmount == 12.5f; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The lambda becomes a std::function before AllocationsOf begins, while the flag is still
        // down, so that wrapping cannot show up in the result.
        EXPECT_EQ(AllocationsOf([&] { c.send(*this); }), 0u);
        EXPECT_TRUE(c.arrived(*witness));
    }
    // Clear touches only the root's witness, so the child still holds the broadcast's vector. The
    // later row to every object carries a different message and leaves it alone.
    EXPECT_EQ(childWitness->spot, Engine::Vector3(0, 1, 0));
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);
}

TEST_F(MessageAllocationTest, TheCountSeesATextTooLongToBeHeldInPlace) {
    // The hook is live: a text past the short-text buffer is copied to the heap for the send.
    const std::string longText(100, 'x');
    // The warm-up send has already grown the witness's text to 100 characters and Clear keeps that
    // buffer, so what is counted here comes from carrying the argument. The check is a lower
    // bound, as the number of copies on the way does not matter.
    EXPECT_GE(AllocationsOf([&] { root->SendMessage(Msg<"OnClipEvent">, longText); }), 1u);
    EXPECT_EQ(witness->text, longText);
}
