// The ring-buffer deque at its edges, the observer list changed while notifying, and the tuples.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/testing/EngineTest.h"
#include "framework/Deque.h"
#include "framework/Subject.h"
#include "framework/TupleFactory.h"

using Framework::Deque;
using Framework::Subject;
using Ints = std::vector<int>;

namespace {

// A full deque of capacity 4 whose items 1, 2, 3, 4 wrap around the array's end (head at index 1, item 4 at 0).
Deque<int> WrappedFull() {
    Deque<int> deque;
    for (int i = 0; i < 4; ++i)
        deque.AddToTail(i);
    // Taking out the 0 frees slot 0 and moves the head to slot 1. The 4 added next has no room
    // after slot 3 and goes into slot 0, leaving the array as 4, 1, 2, 3.
    deque.RemoveFromHead();
    deque.AddToTail(4);
    return deque;
}

// Turns the outcome of a call into text that a table of cases can compare. A call that does not
// throw gives "no failure", which matches no expected message, and anything thrown that is not a
// std::exception passes through to the test framework.
template <class F>
std::string FailureText(F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no failure";
}

}  // namespace

TEST(ContainersTest, NewDequeHasCapacityFourAndGrowsByDoubling) {
    Deque<int> deque;
    EXPECT_EQ(deque.Capacity(), 4);
    // The fifth item is the first that does not fit and forces the step from 4 to 8.
    for (int i = 0; i < 5; ++i)
        deque.AddToTail(i);
    EXPECT_EQ(deque.Capacity(), 8);
    EXPECT_EQ(deque.ToArray(), (Ints{0, 1, 2, 3, 4}));
    EXPECT_FALSE(deque.IsReadOnly());

    // Doubling a capacity of 0 would stay at 0, so growth from empty has to go to 4 instead.
    Deque<int> empty(0);
    EXPECT_EQ(empty.Capacity(), 0);
    empty.AddToHead(7);
    EXPECT_EQ(empty.Capacity(), 4);
    EXPECT_EQ(empty.PeekHead(), 7);
    EXPECT_THROW(Deque<int>(-1), std::invalid_argument);

    // A deque made from a list gets exactly the list's size, with no lower limit of 4.
    Deque<int> fromList(Ints{5, 6, 7});
    EXPECT_EQ(fromList.Capacity(), 3);
    EXPECT_EQ(fromList.ToArray(), (Ints{5, 6, 7}));
}

TEST(ContainersTest, BothEndsAddRemoveAndPeek) {
    Deque<int> deque;
    // Each item goes in front of the one before it, so the order comes out reversed.
    for (int i : {1, 2, 3})
        deque.AddToHead(i);
    EXPECT_EQ(deque.ToArray(), (Ints{3, 2, 1}));
    EXPECT_EQ(deque.RemoveFromTail(), 1);
    EXPECT_EQ(deque.PeekTail(), 2);
    EXPECT_EQ(deque.PeekHead(), 3);
    EXPECT_EQ(deque.RemoveFromHead(), 3);
    EXPECT_EQ(deque.Count(), 1);
    // The index operator returns a reference, so assigning through it changes the stored item.
    deque[0] = 9;
    EXPECT_EQ(deque.ToArray(), Ints{9});
}

TEST(ContainersTest, MisuseOfADequeFailsTheCall) {
    Deque<int> empty;
    struct Case {
        const char* label;
        std::function<void()> call;
        std::string failure;
    };
    // Shared by reference with the cases below, so the check after the loop can show that none of
    // the failed calls altered it.
    Deque<int> two(Ints{1, 2});
    // Index failures carry the name of the offending argument as their whole message. Inserting is
    // tested at 3 because 2, the count, is still a valid place to insert. The copy fails because
    // an array of 2 has only one slot left from index 1 for two items.
    const Case cases[] = {
        {"remove from the head of an empty deque", [&] { empty.RemoveFromHead(); }, "Deque is empty."},
        {"remove from the tail of an empty deque", [&] { empty.RemoveFromTail(); }, "Deque is empty."},
        {"index of an absent item", [&] { two.IndexOf(5); }, "Item not found."},
        {"read past the end", [&] { (void)two[2]; }, "position"},
        {"read below 0", [&] { (void)two[-1]; }, "position"},
        {"remove past the end", [&] { two.RemoveAt(2); }, "index"},
        {"insert past the end", [&] { two.Insert(3, 0); }, "index"},
        {"copy into too short an array",
         [&] {
             std::vector<int> array(2);
             two.CopyTo(array, 1);
         },
         "arrayIndex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FailureText(c.call), c.failure);
    }
    // Peeking is the exception to the rule above: it does not throw on an empty deque.
    EXPECT_EQ(empty.PeekHead(), 0) << "peeking an empty deque gives the default value";
    EXPECT_EQ(empty.PeekTail(), 0);
    EXPECT_EQ(two.ToArray(), (Ints{1, 2})) << "a failed call changes nothing";
    EXPECT_FALSE(two.Contains(5));
}

TEST(ContainersTest, CapacityNeverDropsBelowTheCountOrFour) {
    struct Case {
        int items;
        int set;
        int expected;
    };
    // The result is the largest of the requested size, the count and 4: setting 2 with six items
    // gives 6, setting 1 with two items gives 4, and -5 is raised to 4 rather than refused.
    const Case cases[] = {{6, 2, 6}, {2, 1, 4}, {2, 10, 10}, {0, -5, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items, set " + std::to_string(c.set));
        Deque<int> deque(8);
        // A placeholder that only serves to be removed again below. With it the deque holds at
        // most seven items, so the capacity of 8 never grows before it is set.
        deque.AddToTail(-1);
        for (int i = 0; i < c.items; ++i)
            deque.AddToTail(i);
        deque.RemoveFromHead();  // the head leaves index 0, so the move back to the array's start is seen
        deque.Capacity(c.set);
        EXPECT_EQ(deque.Capacity(), c.expected);
        Ints expected;
        for (int i = 0; i < c.items; ++i)
            expected.push_back(i);
        EXPECT_EQ(deque.ToArray(), expected);
        // Adding after the change proves that the tail was moved along with the items; in the
        // first case this also has to grow a deque that is exactly full.
        deque.AddToTail(100);
        EXPECT_EQ(deque.PeekTail(), 100);
        // With no other items, the 100 is head and tail at once.
        EXPECT_EQ(deque.PeekHead(), c.items == 0 ? 100 : 0);
    }
}

TEST(ContainersTest, RemoveAtOnAWrappedFullDequeKeepsTheOthersInOrder) {
    // The item at index i is i + 1, so each row lacks just that number. Trying each index covers
    // removal at both ends and on both sides of the wrap.
    const Ints expectedAfter[] = {{2, 3, 4}, {1, 3, 4}, {1, 2, 4}, {1, 2, 3}};
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE("RemoveAt(" + std::to_string(index) + ")");
        Deque<int> deque = WrappedFull();
        EXPECT_EQ(deque.RemoveAt(index), index + 1);
        EXPECT_EQ(deque.ToArray(), expectedAfter[index]);
        // Both ends must still be where the items are.
        deque.AddToTail(8);
        // Three items are left, so adding 8 fills the four slots and adding 0 makes the deque
        // grow. A head or tail left wrong by the removal would show up in the order.
        deque.AddToHead(0);
        Ints expected = expectedAfter[index];
        expected.insert(expected.begin(), 0);
        expected.push_back(8);
        EXPECT_EQ(deque.ToArray(), expected);
        EXPECT_EQ(deque.RemoveFromTail(), 8);
        EXPECT_EQ(deque.RemoveFromHead(), 0);
    }
}

TEST(ContainersTest, InsertOnAWrappedFullDequeGrowsAndShiftsTowardTheTail) {
    // An index equal to the count is allowed and appends, which is why the loop runs to 4
    // inclusive.
    const Ints expected[] = {{9, 1, 2, 3, 4}, {1, 9, 2, 3, 4}, {1, 2, 9, 3, 4}, {1, 2, 3, 9, 4}, {1, 2, 3, 4, 9}};
    for (int index = 0; index <= 4; ++index) {
        SCOPED_TRACE("Insert(" + std::to_string(index) + ")");
        Deque<int> deque = WrappedFull();
        // The deque is full, so it must grow to 8 and unwrap its items before the shift.
        deque.Insert(index, 9);
        EXPECT_EQ(deque.Capacity(), 8);
        EXPECT_EQ(deque.ToArray(), expected[index]);
        EXPECT_EQ(deque.IndexOf(9), index);
    }
    Deque<int> partly;
    for (int i : {1, 2, 3})
        partly.AddToHead(i);  // wraps: 3 and 2 sit at the array's end
    // This deque has one free slot, so here the insertion happens across the wrap without growing
    // first.
    partly.Insert(1, 9);
    EXPECT_EQ(partly.ToArray(), (Ints{3, 9, 2, 1}));
}

TEST(ContainersTest, CopyToFillsFromTheGivenIndexInOrder) {
    Deque<int> deque(Ints{1, 2, 3});
    std::vector<int> array(5, 0);
    deque.CopyTo(array, 2);
    EXPECT_EQ(array, (Ints{0, 0, 1, 2, 3}));

    std::vector<int> wrapped(4, 0);
    // The items lie in two runs, 1, 2, 3 and then 4 at the array's start, and have to be joined in
    // deque order.
    WrappedFull().CopyTo(wrapped, 0);
    EXPECT_EQ(wrapped, (Ints{1, 2, 3, 4}));
}

TEST(ContainersTest, ContainsRemoveAndClear) {
    Deque<std::string> deque;
    for (const char* s : {"a", "b", "a"})
        deque.Add(s);
    EXPECT_TRUE(deque.Contains("b"));
    // Remove takes out the first match only, so the later "a" stays behind "b".
    EXPECT_TRUE(deque.Remove("a"));
    EXPECT_EQ(deque.ToArray(), (std::vector<std::string>{"b", "a"}));
    EXPECT_FALSE(deque.Remove("z"));
    deque.Clear();
    EXPECT_EQ(deque.Count(), 0);
    EXPECT_EQ(deque.Capacity(), 4);
    EXPECT_EQ(deque.PeekHead(), "");
}

TEST(ContainersTest, WalkingADequeYieldsItemsAddedMeanwhile) {
    Deque<int> deque(Ints{1, 2});
    Ints seen;
    // 1 adds 3, 2 adds 4, and so on up to 5, which adds 7; 6 and 7 add nothing, so the walk ends.
    // The loop has to look items up by position and compare with the current count, as the storage
    // is replaced while it runs.
    for (int item : deque) {
        seen.push_back(item);
        if (item < 6) deque.AddToTail(item + 2);  // grows past its capacity while walked
    }
    EXPECT_EQ(seen, (Ints{1, 2, 3, 4, 5, 6, 7}));

    auto enumerator = deque.GetEnumerator();
    Ints enumerated;
    // The deque holds seven items by now, and the one added after the first step makes eight.
    while (enumerator.MoveNext()) {
        enumerated.push_back(enumerator.Current());
        if (enumerated.size() == 1) deque.AddToTail(99);
    }
    EXPECT_EQ(enumerated.back(), 99);
    EXPECT_EQ(enumerated.size(), 8u);
    EXPECT_THROW(enumerator.Reset(), std::logic_error);
}

namespace {

// A fixture of its own, because only the null-object test needs the engine's log.
class ContainersLogTest : public Engine::Testing::EngineTest {};

}  // namespace

TEST_F(ContainersLogTest, AddingANullObjectToTheHeadIsLoggedAndKept) {
    Deque<Engine::SceneObject*> deque;
    deque.AddToHead(nullptr);
    EXPECT_TRUE(log().Contains("Adding null object", Engine::LogLevel::Debug));
    EXPECT_EQ(deque.Count(), 1);

    Deque<std::string> texts;
    texts.AddToHead("");
    // Still the one entry from the null pointer above, so adding the empty text has logged
    // nothing.
    EXPECT_EQ(log().entries().size(), 1u) << "an empty text is no null object";
}

namespace {

// A callback target that records its name and the value it heard. The calls list is not owned and
// must outlive the counter; during, when set, runs inside the callback so that a test can change
// the subject in the middle of a Notify.
struct Counter {
    std::vector<std::string>* calls = nullptr;
    std::string name;
    std::function<void()> during;
    void Hear(int value) {
        calls->push_back(name + " " + std::to_string(value));
        if (during) during();
    }
};

}  // namespace

TEST(ContainersTest, SubjectCallsEachCallbackOnceInOrder) {
    std::vector<std::string> calls;
    Counter a{&calls, "a", {}};
    Counter b{&calls, "b", {}};
    Subject<int> subject;
    subject.Attach({&a, &Counter::Hear});
    subject.Attach({&b, &Counter::Hear});
    // The same object and method again, which must not produce a second call. A single Detach
    // later removes it completely.
    subject.Attach({&a, &Counter::Hear});
    subject.Notify(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"a 5", "b 5"}));

    subject.Detach({&a, &Counter::Hear});
    calls.clear();
    subject.Notify(6);
    EXPECT_EQ(calls, (std::vector<std::string>{"b 6"}));
}

TEST(ContainersTest, ChangingASubjectDuringNotifyFailsAfterTheCurrentCallback) {
    struct Case {
        const char* label;
        bool fails;
    };
    std::vector<std::string> calls;
    Counter a{&calls, "a", {}};
    Counter b{&calls, "b", {}};
    Counter c{&calls, "c", {}};
    Subject<int> subject;
    // Matched by index with the cases below, so both arrays must keep the same order and length.
    // The changes capture the subject by reference and act on whatever it holds at the time of the
    // call.
    const std::function<void()> changes[] = {
        [&] {
            subject.Attach({&c, &Counter::Hear});
        },
        [&] {
            subject.Detach({&a, &Counter::Hear});
        },
        [&] {
            subject.Detach({&c, &Counter::Hear});
        },  // not attached: nothing changes
        [&] {
            subject.Attach({&b, &Counter::Hear});
        },  // attached already: nothing changes
    };
    const Case cases[] = {{"attach another", true},
                          {"detach itself", true},
                          {"detach an absent one", false},
                          {"attach a present one", false}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].label);
        // Each case starts from a fresh subject, since the one before may have been left changed.
        subject = Subject<int>();
        calls.clear();
        a.during = changes[i];
        subject.Attach({&a, &Counter::Hear});
        subject.Attach({&b, &Counter::Hear});
        // The change is made inside a's callback, which still finishes and records "a 1". Notify
        // then throws before it reaches b, so b hears nothing. Attach and Detach calls that alter
        // nothing must let the round run to its end.
        if (cases[i].fails) {
            EXPECT_THROW(subject.Notify(1), std::logic_error);
            EXPECT_EQ(calls, std::vector<std::string>{"a 1"});
        } else {
            subject.Notify(1);
            EXPECT_EQ(calls, (std::vector<std::string>{"a 1", "b 1"}));
        }
    }
}

TEST(ContainersTest, TuplesReadTheirValuesByBothNames) {
    const auto pair = TupleFactory::New(1, std::string("one"));
    EXPECT_EQ(pair->First(), 1);
    EXPECT_EQ(pair->y(), "one");

    const auto four = TupleFactory::New(1, 2.5f, 'c', std::string("d"));
    EXPECT_EQ(four->x(), 1);
    EXPECT_EQ(four->Second(), 2.5f);
    EXPECT_EQ(four->z(), 'c');
    // The third value answers to both z() and Third(), as the fourth does to w() and Fourth().
    EXPECT_EQ(four->Third(), 'c');
    EXPECT_EQ(four->w(), "d");
    EXPECT_EQ(four->Fourth(), "d");
    // New returns a pointer, and comparing pointers compares identity, so equal contents do not
    // make two tuples equal.
    EXPECT_NE(TupleFactory::New(1, 2), TupleFactory::New(1, 2)) << "tuples are the same only when they are one object";
}
