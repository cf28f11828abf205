// Tests of Resources: data assets filled through the registration table, text assets, references between assets,
// refused paths and files, the cache and UnloadUnusedAssets.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TextAsset.h"
#include "engine/core/TypeInfo.h"
#include "engine/testing/EngineTest.h"

namespace {

using Engine::Color;
using Engine::DataAsset;
using Engine::LogLevel;
using Engine::Object;
using Engine::Quaternion;
using Engine::Ref;
using Engine::Resources;
using Engine::SceneObject;
using Engine::TextAsset;
using Engine::TypeInfo;
using Engine::Vector2;
using Engine::Vector3;

// The values are 0, 1 and 2, but files must give the name: "rarity": 2 is refused although
// Legendary has that value.
enum class Rarity { Common, Rare, Legendary };

// A plain record rather than an engine object, used by value, in an array and behind a pointer.
// Its initialisers are what an element keeps for members its JSON leaves out.
struct Drop {
    std::string item;
    int count = 1;
    Rarity rarity = Rarity::Common;

    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Drop>("ResDrop")
                                     .Field("item", &Drop::item)
                                     .Field("count", &Drop::count)
                                     .Field("rarity", &Drop::rarity);
        return info;
    }
};

// Holds a Drop by value to give a second level of nesting. The bad-field test depends on these
// defaults: a refused health must still read 100.
struct Stats {
    float speed = 1.0f;
    int health = 100;
    Drop bonus;

    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Stats>("ResStats")
                                     .Field("speed", &Stats::speed)
                                     .Field("health", &Stats::health)
                                     .Field("bonus", &Stats::bonus);
        return info;
    }
};

// A record that holds itself, so a file can nest it as deep as it likes.
struct Node {
    int value = 0;
    // A struct cannot contain itself by value, so the child sits behind a pointer; null ends the
    // chain.
    std::shared_ptr<Node> child;

    static const TypeInfo& Type() {
        // The child field refers to Node while this static is still being initialised. Entering
        // Type() again at that point would be undefined behaviour, so the child's registration can
        // be looked up only once this has finished.
        static const auto info =
            TypeInfo::Define<Node>("ResNode").Field("value", &Node::value).Field("child", &Node::child);
        return info;
    }
};

// Gathers the kinds of field the loader is tested on: numbers of several widths, text, an
// enumeration, vectors, records, arrays, pointers and asset references. The defaults double as
// expected results, because a refused member must leave its field as initialised here; changing
// one means changing the matching check in the bad-field test.
class Enemy : public DataAsset {
public:
    std::string displayName = "unnamed";
    int level = 1;
    // The narrow type gives the loader a range to enforce: 255 loads, while 256 and -1 are refused
    // instead of wrapping.
    std::uint8_t tier = 0;
    std::int64_t score = 0;
    double weight = 0;
    float speed = 2.5f;
    bool boss = false;
    char grade = 'C';
    Rarity rarity = Rarity::Common;
    Vector2 size{1, 1};
    Vector3 offset;
    // The constructor takes w first, so this is the identity rotation. Files name the components,
    // which keeps that order out of the JSON.
    Quaternion facing{1, 0, 0, 0};
    Color tint = Engine::ColorWhite;
    Stats stats;
    std::vector<Drop> drops;
    std::vector<int> waves;
    std::shared_ptr<Drop> special;
    std::shared_ptr<Node> chain;
    // A Ref does not keep its asset alive and compares equal to null once the asset is freed. The
    // unload test builds on both.
    Ref<Enemy> next;
    Ref<TextAsset> lore;
    std::vector<Ref<Enemy>> minions;

    static const TypeInfo& Type() {
        // The strings are the file format: "ResEnemy" is what a file puts in "type", and each
        // field name is the JSON member that fills it. Renaming one here means changing the files
        // written by the tests.
        static const auto info = TypeInfo::Define<Enemy, DataAsset>("ResEnemy")
                                     .Field("displayName", &Enemy::displayName)
                                     .Field("level", &Enemy::level)
                                     .Field("tier", &Enemy::tier)
                                     .Field("score", &Enemy::score)
                                     .Field("weight", &Enemy::weight)
                                     .Field("speed", &Enemy::speed)
                                     .Field("boss", &Enemy::boss)
                                     .Field("grade", &Enemy::grade)
                                     .Field("rarity", &Enemy::rarity)
                                     .Field("size", &Enemy::size)
                                     .Field("offset", &Enemy::offset)
                                     .Field("facing", &Enemy::facing)
                                     .Field("tint", &Enemy::tint)
                                     .Field("stats", &Enemy::stats)
                                     .Field("drops", &Enemy::drops)
                                     .Field("waves", &Enemy::waves)
                                     .Field("special", &Enemy::special)
                                     .Field("chain", &Enemy::chain)
                                     .Field("next", &Enemy::next)
                                     .Field("lore", &Enemy::lore)
                                     .Field("minions", &Enemy::minions);
        return info;
    }
};

// A second data asset type, unrelated to Enemy, so that tests can ask for an existing asset as the
// wrong type.
class Weapon : public DataAsset {
public:
    int damage = 10;

    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Weapon, DataAsset>("ResWeapon").Field("damage", &Weapon::damage);
        return info;
    }
};

// Puts an asset reference inside a record, so that the unload test needs references to be found
// within array elements and not just in a component's own fields.
struct Slot {
    Ref<TextAsset> text;

    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Slot>("ResSlot").Field("text", &Slot::text);
        return info;
    }
};

// A component whose registered fields point at assets, directly and through an array of records.
class Holder : public Engine::Behaviour {
public:
    Ref<Enemy> enemy;
    std::vector<Slot> slots;

    static const TypeInfo& Type() {
        static const auto info = TypeInfo::Define<Holder, Engine::Behaviour>("ResHolder")
                                     .Field("enemy", &Holder::enemy)
                                     .Field("slots", &Holder::slots);
        return info;
    }
};

// Gives each test an empty Resources folder of its own under the fixture's data folder, with the
// types registered and Resources pointed at it. Tests write files, load them by path and then
// count what was logged.
class ResourcesTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Data assets are created from the name in their file, so they need to be in the registry.
        // Drop, Stats, Node and Slot are not registered here; they are reached through the fields
        // that hold them.
        Engine::RegisterType<Enemy>();
        Engine::RegisterType<Weapon>();
        Engine::RegisterType<Holder>();
        // Files spell rarities by name, so the names must be known before the first load.
        TypeInfo::RegisterEnum(Engine::EnumInfo::Define<Rarity>("ResRarity")
                                   .Value("Common", Rarity::Common)
                                   .Value("Rare", Rarity::Rare)
                                   .Value("Legendary", Rarity::Legendary));
        root = dataFolder() / "assets";
        std::filesystem::create_directories(root / "Resources");
        // The root is the parent folder: Load("Enemies/grunt") reads Resources/Enemies/grunt.json
        // beneath it.
        Resources::SetRoot(root);
    }

    // Writes a file under Resources/ (or elsewhere under the asset root, for paths that try to leave it).
    void Write(const std::string& file, const std::string& contents, bool underResources = true) {
        // The file name carries its extension here, whereas paths given to Load leave it out.
        const auto path = (underResources ? root / "Resources" : root) / file;
        std::filesystem::create_directories(path.parent_path());
        // Binary mode stops line ends from being translated, so byte counts hold. The temporary
        // stream closes at the end of the statement, which puts the contents on disk before the
        // next Load. An existing file is replaced.
        std::ofstream(path, std::ios::binary) << contents;
    }

    // Counts from the last log().Clear(), so a test that expects an exact number per case has to
    // clear first.
    int Problems() { return log().Count(LogLevel::Warning) + log().Count(LogLevel::Error); }

    std::filesystem::path root;
};

TEST_F(ResourcesTest, DataAssetFillsFieldsOfEveryKind) {
    // Several values sit on an edge: 255 is the largest tier, 9007199254740993 is 2^53 + 1, which
    // a double cannot represent, and 2.0 is a whole number written as a fraction. The tint leaves
    // out alpha, and notAField matches no registered field.
    Write("Enemies/grunt.json", R"({
        "type": "ResEnemy",
        "displayName": "Grunt \u00e9\"quoted\"",
        "level": 7, "tier": 255, "score": 9007199254740993, "weight": 2.25, "speed": 4.5, "boss": true, "grade": "A",
        "rarity": "Legendary",
        "size": {"x": 2, "y": 3},
        "offset": {"x": 1, "y": -2, "z": 0.5},
        "facing": {"x": 0, "y": 0.5, "z": 0, "w": 0.25},
        "tint": {"r": 0.5, "g": 0.25, "b": 1},
        "stats": {"speed": 9, "health": 250, "bonus": {"item": "gem", "count": 2, "rarity": "Rare"}},
        "drops": [{"item": "coin", "count": 5}, {"item": "key", "rarity": "Rare"}],
        "waves": [3, 1, 2.0],
        "special": {"item": "crown"},
        "notAField": [1, 2, {"deep": true}]
    })");
    Enemy* grunt = Resources::Load<Enemy>("Enemies/grunt");
    ASSERT_NE(grunt, nullptr);
    EXPECT_EQ(grunt->name(), "grunt");
    EXPECT_EQ(grunt->displayName, "Grunt \xC3\xA9\"quoted\"");
    EXPECT_EQ(grunt->level, 7);
    EXPECT_EQ(grunt->tier, 255);
    EXPECT_EQ(grunt->score, 9007199254740993LL) << "a 64-bit integer is read exactly, not through a double";
    EXPECT_EQ(grunt->weight, 2.25);
    EXPECT_EQ(grunt->speed, 4.5f);
    EXPECT_TRUE(grunt->boss);
    EXPECT_EQ(grunt->grade, 'A');
    EXPECT_EQ(grunt->rarity, Rarity::Legendary);
    EXPECT_EQ(grunt->size, Vector2(2, 3));
    EXPECT_EQ(grunt->offset, Vector3(1, -2, 0.5f));
    EXPECT_EQ(grunt->facing, Quaternion(0.25f, 0, 0.5f, 0)) << "x, y, z, w by name, whatever glm's order";
    EXPECT_EQ(grunt->tint, Color(0.5f, 0.25f, 1, 1)) << "alpha left out keeps its default";
    EXPECT_EQ(grunt->stats.speed, 9.0f);
    EXPECT_EQ(grunt->stats.health, 250);
    EXPECT_EQ(grunt->stats.bonus.item, "gem");
    EXPECT_EQ(grunt->stats.bonus.count, 2);
    EXPECT_EQ(grunt->stats.bonus.rarity, Rarity::Rare);
    ASSERT_EQ(grunt->drops.size(), 2u);
    EXPECT_EQ(grunt->drops[0].item, "coin");
    EXPECT_EQ(grunt->drops[0].count, 5);
    EXPECT_EQ(grunt->drops[1].item, "key");
    EXPECT_EQ(grunt->drops[1].count, 1) << "a member left out of an element keeps the record's default";
    EXPECT_EQ(grunt->drops[1].rarity, Rarity::Rare);
    // The 2.0 is accepted for an int because it has no fractional part; the bad-field test shows
    // 3.5 being refused.
    EXPECT_EQ(grunt->waves, (std::vector<int>{3, 1, 2}));
    ASSERT_NE(grunt->special, nullptr);
    EXPECT_EQ(grunt->special->item, "crown");
    // The file has no "chain" member, so the pointer is left null and no empty Node is made.
    EXPECT_EQ(grunt->chain, nullptr);
    EXPECT_EQ(Problems(), 0) << "unknown members are ignored quietly";

    // Comparing pointers shows that the same object comes back, where comparing fields would also
    // pass for a second copy.
    EXPECT_EQ(Resources::Load<Enemy>("Enemies/grunt"), grunt) << "cached by path";
    EXPECT_EQ(Resources::Load<Enemy>("./Enemies//grunt"), grunt) << "the same path written another way";
    EXPECT_EQ(Resources::Load<DataAsset>("Enemies/grunt"), grunt) << "loaded as its base type";
}

TEST_F(ResourcesTest, FailedLoadsGiveNullAndOneLineSayingWhatAndWhere) {
    Write("Enemies/broken.json", R"({"type": "ResEnemy", "level": )");
    Write("Enemies/list.json", "[1, 2]");
    Write("Enemies/untyped.json", R"({"level": 3})");
    Write("Enemies/numbered.json", R"({"type": 12})");
    Write("Enemies/unknown.json", R"({"type": "ResNothing"})");
    Write("Enemies/component.json", R"({"type": "ResHolder"})");
    Write("Weapons/sword.json", R"({"type": "ResWeapon", "damage": 30})");
    // This file exists and names a registered type, so the "../secret" cases fail because of their
    // path and not because nothing is there.
    Write("secret.json", R"({"type": "ResEnemy"})", false);
    struct Case {
        const char* path;
        LogLevel level;
        const char* expected;  // in the one line logged
    };
    // A missing file is a warning, while a bad path or bad contents is an error. The expected text
    // also tells the stages apart: path faults name the rule broken, such as "absolute" or
    // "backslash", and file faults name the file under Resources/.
    const Case cases[] = {
        {"Enemies/nobody", LogLevel::Warning, "Resources/Enemies/nobody.json not found"},
        {"Enemies/broken", LogLevel::Error, "Resources/Enemies/broken.json is not valid JSON"},
        {"Enemies/list", LogLevel::Error, "Resources/Enemies/list.json holds no JSON object"},
        {"Enemies/untyped", LogLevel::Error, "Resources/Enemies/untyped.json has no \"type\""},
        {"Enemies/numbered", LogLevel::Error, "Resources/Enemies/numbered.json has no \"type\""},
        {"Enemies/unknown", LogLevel::Error, "\"ResNothing\", which is not registered"},
        {"Enemies/component", LogLevel::Error, "ResHolder, which is not a data asset type"},
        {"Weapons/sword", LogLevel::Error, "Resources/Weapons/sword.json holds a ResWeapon, not a ResEnemy"},
        {"../secret", LogLevel::Error, "\"..\""},
        {"Enemies/../../secret", LogLevel::Error, "\"..\""},
        {"/etc/passwd", LogLevel::Error, "absolute"},
        {"Enemies\\grunt", LogLevel::Error, "backslash"},
        {"", LogLevel::Error, "empty"},
        {"./", LogLevel::Error, "names no file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Without this, the lines of earlier cases would add up and the count of exactly one would
        // fail from the second case on.
        log().Clear();
        EXPECT_EQ(Resources::Load<Enemy>(c.path), nullptr);
        EXPECT_EQ(Problems(), 1);
        EXPECT_TRUE(log().Contains(c.expected, c.level));
    }
    Weapon* sword = Resources::Load<Weapon>("Weapons/sword");
    ASSERT_NE(sword, nullptr) << "a wrongly typed load leaves the asset loadable as its own type";
    EXPECT_EQ(sword->damage, 30);
    log().Clear();
    // The sword is now cached as a ResWeapon, so this takes another route than the table's case.
    // The message shows it: it quotes the asset path instead of naming the .json file.
    EXPECT_EQ(Resources::Load<Enemy>("Weapons/sword"), nullptr) << "nor does the cache answer for the wrong type";
    EXPECT_TRUE(log().Contains("\"Weapons/sword\" is a ResWeapon, not a ResEnemy", LogLevel::Error));
    EXPECT_EQ(Problems(), 1);
}

TEST_F(ResourcesTest, BadFieldIsSkippedWithAWarningAndTheRestLoads) {
    // A valid asset of the wrong type, for the "next" and "minions" cases to point at.
    Write("Weapons/sword.json", R"({"type": "ResWeapon"})");
    struct Case {
        const char* member;                      // one bad member, beside a good one
        const char* field;                       // named in the warning
        std::function<bool(const Enemy&)> kept;  // the bad field as it would be by default
        // With 2, one line comes from the failed load of the target and the other from the field
        // that named it. For "next": "Enemies/nobody" these are the missing file and the warning
        // about next.
        int lines = 1;                           // a reference to a bad asset also logs that asset's line
    };
    // The numbers lie just past a limit: 2147483648 is one more than an int holds, and 1e39 is
    // above the largest float, about 3.4e38. A vector is all or nothing: a bad x in size also
    // discards the good y of 5, leaving (1, 1). A record is filled member by member: stats loses
    // its health but takes speed 3. Array elements are reported by index, as in drops[1].
    const Case cases[] = {
        {R"("level": "ten")", "level", [](const Enemy& e) { return e.level == 1; }},
        {R"("level": 3.5)", "level", [](const Enemy& e) { return e.level == 1; }},
        {R"("level": 1e20)", "level", [](const Enemy& e) { return e.level == 1; }},
        {R"("level": 2147483648)", "level", [](const Enemy& e) { return e.level == 1; }},
        {R"("tier": 256)", "tier", [](const Enemy& e) { return e.tier == 0; }},
        {R"("tier": -1)", "tier", [](const Enemy& e) { return e.tier == 0; }},
        {R"("speed": "fast")", "speed", [](const Enemy& e) { return e.speed == 2.5f; }},
        {R"("speed": 1e39)", "speed", [](const Enemy& e) { return e.speed == 2.5f; }},
        {R"("displayName": 5)", "displayName", [](const Enemy& e) { return e.displayName == "unnamed"; }},
        {R"("grade": "AB")", "grade", [](const Enemy& e) { return e.grade == 'C'; }},
        {R"("rarity": "Mythic")", "rarity", [](const Enemy& e) { return e.rarity == Rarity::Common; }},
        {R"("rarity": 2)", "rarity", [](const Enemy& e) { return e.rarity == Rarity::Common; }},
        {R"("offset": [1, 2, 3])", "offset", [](const Enemy& e) { return e.offset == Vector3(0, 0, 0); }},
        {R"("size": {"x": "wide", "y": 5})", "size", [](const Enemy& e) { return e.size == Vector2(1, 1); }},
        {R"("stats": 5)", "stats", [](const Enemy& e) { return e.stats.health == 100 && e.stats.speed == 1.0f; }},
        {R"("stats": {"health": "lots", "speed": 3})", "stats.health",
         [](const Enemy& e) { return e.stats.health == 100 && e.stats.speed == 3.0f; }},
        {R"("drops": {"item": "coin"})", "drops", [](const Enemy& e) { return e.drops.empty(); }},
        {R"("drops": [{"item": "coin", "count": 2}, 7])", "drops[1]",
         [](const Enemy& e) { return e.drops.size() == 2 && e.drops[0].count == 2 && e.drops[1].item.empty(); }},
        {R"("waves": [1, "two", 3])", "waves[1]",
         [](const Enemy& e) {
             // The bad element keeps its place as 0, so 3 stays at index 2 instead of moving down.
             return e.waves == std::vector<int>{1, 0, 3};
         }},
        {R"("special": "crown")", "special", [](const Enemy& e) { return e.special == nullptr; }},
        {R"("next": 5)", "next", [](const Enemy& e) { return e.next == nullptr; }},
        {R"("next": "Weapons/sword")", "next", [](const Enemy& e) { return e.next == nullptr; }, 2},
        {R"("next": "Enemies/nobody")", "next", [](const Enemy& e) { return e.next == nullptr; }, 2},
        {R"("next": "../outside")", "next", [](const Enemy& e) { return e.next == nullptr; }, 2},
        {R"("lore": "Texts/none")", "lore", [](const Enemy& e) { return e.lore == nullptr; }, 2},
        {R"("minions": ["Weapons/sword"])", "minions[0]",
         [](const Enemy& e) { return e.minions.size() == 1 && e.minions[0] == nullptr; }, 2},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        // Each case needs a path of its own, because the cache would answer a repeated path with
        // the asset of an earlier case.
        const std::string path = "Bad/case" + std::to_string(index++);
        // The good member comes first and the bad one is spliced in after it, giving for instance
        // {"type": "ResEnemy", "boss": true, "level": "ten"}.
        Write(path + ".json", std::string(R"({"type": "ResEnemy", "boss": true, )") + c.member + "}");
        log().Clear();
        Enemy* enemy = Resources::Load<Enemy>(path);
        ASSERT_NE(enemy, nullptr);
        EXPECT_TRUE(enemy->boss) << "the good member still loads";
        EXPECT_TRUE(c.kept(*enemy));
        // The warning must give both the file and the dotted or indexed field, such as
        // "stats.health", so that the bad member can be found in a large file.
        EXPECT_TRUE(log().Contains("Resources/" + path + ".json: field " + c.field, LogLevel::Warning));
        EXPECT_EQ(Problems(), c.lines);
    }
}

TEST_F(ResourcesTest, ReferencesByPathLoadAssetsOfTheFieldsType) {
    Write("Enemies/grunt.json", R"({"type": "ResEnemy", "level": 2})");
    // The same target is named three times, as next and twice in minions, to show that references
    // share one asset. The null between them must keep its slot.
    Write("Enemies/boss.json", R"({
        "type": "ResEnemy",
        "next": "Enemies/grunt",
        "lore": "Texts/lore",
        "minions": ["Enemies/grunt", null, "Enemies/grunt"]
    })");
    Write("Texts/lore.txt", "Long ago...");
    // Boss is loaded before anything asks for grunt or the lore text, so its references have to
    // bring them in themselves.
    Enemy* boss = Resources::Load<Enemy>("Enemies/boss");
    ASSERT_NE(boss, nullptr);
    Enemy* grunt = Resources::Load<Enemy>("Enemies/grunt");
    ASSERT_NE(grunt, nullptr);
    EXPECT_EQ(boss->next.get(), grunt);
    EXPECT_EQ(grunt->level, 2);
    ASSERT_NE(boss->lore, nullptr);
    EXPECT_EQ(boss->lore->text(), "Long ago...");
    // The field's type picks the kind of asset: a Ref<TextAsset> resolves to the very object that
    // Load<TextAsset> returns for that path.
    EXPECT_EQ(boss->lore.get(), Resources::Load<TextAsset>("Texts/lore"));
    ASSERT_EQ(boss->minions.size(), 3u);
    EXPECT_EQ(boss->minions[0].get(), grunt);
    // An explicit null is a valid empty reference; the zero problem count at the end covers it.
    EXPECT_EQ(boss->minions[1], nullptr);
    EXPECT_EQ(boss->minions[2].get(), grunt);
    EXPECT_EQ(Problems(), 0);
}

TEST_F(ResourcesTest, ReferenceCyclesAndLongChainsLoadWithoutEndlessRecursion) {
    // Loading a needs b, b needs a again, and a also lists itself. This ends only if an asset can
    // be found by path before its own references are all set.
    Write("Cycle/a.json", R"({"type": "ResEnemy", "next": "Cycle/b", "minions": ["Cycle/a"]})");
    Write("Cycle/b.json", R"({"type": "ResEnemy", "next": "Cycle/a"})");
    Enemy* a = Resources::Load<Enemy>("Cycle/a");
    ASSERT_NE(a, nullptr);
    Enemy* b = Resources::Load<Enemy>("Cycle/b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->next.get(), b);
    EXPECT_EQ(b->next.get(), a);
    ASSERT_EQ(a->minions.size(), 1u);
    EXPECT_EQ(a->minions[0].get(), a) << "an asset may name itself";

    // A chain far longer than any nesting bound loads whole: references are set after each file, not by recursion.
    constexpr int Length = 300;
    for (int i = 0; i < Length; ++i) {
        // File 0 names "Chain/1" and so on; file 299 has no successor and gets null.
        const std::string next = i + 1 < Length ? "\"Chain/" + std::to_string(i + 1) + "\"" : "null";
        Write("Chain/" + std::to_string(i) + ".json",
              R"({"type": "ResEnemy", "level": )" + std::to_string(i) + R"(, "next": )" + next + "}");
    }
    int count = 0;
    // Each level equals the file's index, so a wrong link shows up as a mismatch. A missing link
    // would merely end the loop early, which the check of count against Length catches.
    for (Enemy* e = Resources::Load<Enemy>("Chain/0"); e; e = e->next.get())
        EXPECT_EQ(e->level, count++);
    EXPECT_EQ(count, Length);
    EXPECT_EQ(Problems(), 0);
}

TEST_F(ResourcesTest, NestingDeeperThanTheBoundIsCutWithAWarning) {
    // Built from the inside out: the record with value 50 wraps null and the one with value 1 ends
    // up outermost, so the values read 1, 2, 3 going down.
    std::string nested = "null";
    for (int i = 50; i > 0; --i)
        nested = R"({"value": )" + std::to_string(i) + R"(, "child": )" + nested + "}";
    // A wrong value nested deep too, which the warning must not try to print whole.
    const std::string pit = std::string(40, '[') + std::string(40, ']');
    // The good member follows both bad ones, which shows that loading goes on after the cut chain
    // and the refused level.
    Write("Deep/nodes.json",
          R"({"type": "ResEnemy", "chain": )" + nested + R"(, "level": )" + pit + R"(, "boss": true})");
    Enemy* deep = Resources::Load<Enemy>("Deep/nodes");
    ASSERT_NE(deep, nullptr);
    EXPECT_TRUE(deep->boss);
    int depth = 0;
    for (const Node* n = deep->chain.get(); n; n = n->child.get())
        EXPECT_EQ(n->value, ++depth);
    // The limits are loose on purpose to the test: the chain must be cut somewhere between 10 and
    // 50 records, so the exact bound can change without breaking it.
    EXPECT_GT(depth, 10);
    EXPECT_LT(depth, 50);
    EXPECT_EQ(deep->level, 1);
    EXPECT_TRUE(log().Contains("field chain.child.", LogLevel::Warning));
    EXPECT_TRUE(log().Contains("nests deeper than", LogLevel::Warning));
    EXPECT_TRUE(log().Contains("field level expects an integer", LogLevel::Warning));
    // One warning for the cut chain and one for level. The records beyond the cut add none of
    // their own.
    EXPECT_EQ(Problems(), 2);
}

TEST_F(ResourcesTest, AFileNestingDeeperThanTheFileBoundIsRefusedWhileItIsParsed) {
    const int bound = Resources::MaxFileDepth;
    // The outer object counts as a level, so a file with n arrays nests n + 1 deep. The arrays sit
    // in an unknown member, which is otherwise ignored, leaving depth as the one reason to refuse
    // the file.
    auto file = [](int arrays) {
        return R"({"type": "ResEnemy", "level": 3, "notAField": )" + std::string(arrays, '[') +
               std::string(arrays, ']') + "}";
    };
    Write("Deep/within.json", file(bound - 1));  // the object and its arrays: exactly the bound
    // One level past the bound: the object plus bound arrays.
    Write("Deep/beyond.json", file(bound));
    // Far deeper than memory for a built tree would allow, were it built before the check.
    Write("Deep/pit.json", file(5'000'000));
    Enemy* within = Resources::Load<Enemy>("Deep/within");
    ASSERT_NE(within, nullptr);
    EXPECT_EQ(within->level, 3);
    EXPECT_EQ(Problems(), 0);
    for (const char* path : {"Deep/beyond", "Deep/pit"}) {
        SCOPED_TRACE(path);
        log().Clear();
        EXPECT_EQ(Resources::Load<Enemy>(path), nullptr);
        EXPECT_EQ(Problems(), 1);
        // The refusal comes out as a parse error for the whole file. That differs from the field
        // nesting bound in the test above, where the asset still loads with a warning.
        EXPECT_TRUE(log().Contains("is not valid JSON: nests deeper than " + std::to_string(bound) + " levels",
                                   LogLevel::Error));
    }
}

TEST_F(ResourcesTest, LinksLeadingOutOfTheResourcesFolderAreRefused) {
    Write("secret.txt", "outside", false);
    // A valid weapon, so a load that followed the link would succeed and return it; a null result
    // therefore shows the refusal itself.
    Write("secret.json", R"({"type": "ResWeapon", "damage": 99})", false);
    Write("Inner/real.txt", "inside");
    Write("Inner/sword.json", R"({"type": "ResWeapon", "damage": 5})");
    const auto resources = root / "Resources";
    // These overloads throw when a link cannot be made, so on a system that does not permit
    // symbolic links the test fails here and not at a later check.
    std::filesystem::create_symlink(root / "secret.txt", resources / "leak.txt");
    std::filesystem::create_symlink(root / "secret.json", resources / "leak.json");
    // Up points at the parent of Resources, so "Up/secret" leaves the folder without containing
    // "..". Checking the path's text alone would not notice; the link has to be resolved.
    std::filesystem::create_directory_symlink(root, resources / "Up");
    std::filesystem::create_symlink(resources / "Inner" / "real.txt", resources / "alias.txt");
    std::filesystem::create_directory_symlink(resources / "Inner", resources / "Shortcut");
    struct Case {
        const char* path;
        bool text;
        const char* expected;  // in the one error line
    };
    const Case refused[] = {
        {"leak", true, "Resources/leak.txt leads outside the Resources folder"},
        {"leak", false, "Resources/leak.json leads outside the Resources folder"},
        {"Up/secret", true, "Resources/Up/secret.txt leads outside the Resources folder"},
        {"Up/secret", false, "Resources/Up/secret.json leads outside the Resources folder"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.path) + (c.text ? " as text" : " as a data asset"));
        log().Clear();
        // The two loads return different pointer types, so each is reduced to a bool before the
        // conditional joins them.
        const bool loaded = c.text ? Resources::Load<TextAsset>(c.path) != nullptr
                                   : Resources::Load<Weapon>(c.path) != nullptr;
        EXPECT_FALSE(loaded);
        EXPECT_EQ(Problems(), 1);
        EXPECT_TRUE(log().Contains(c.expected, LogLevel::Error));
    }
    // Links that stay inside the folder are followed.
    log().Clear();
    const TextAsset* alias = Resources::Load<TextAsset>("alias");
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->text(), "inside");
    const Weapon* sword = Resources::Load<Weapon>("Shortcut/sword");
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->damage, 5);
    EXPECT_EQ(Problems(), 0);
}

TEST_F(ResourcesTest, AResourcesFolderThatIsALinkStillLoads) {
    const auto elsewhere = dataFolder() / "shared";
    std::filesystem::create_directories(elsewhere);
    std::ofstream(elsewhere / "note.txt") << "shared";
    const auto linked = dataFolder() / "linked";
    std::filesystem::create_directories(linked);
    // Here Resources is itself the link, and note.txt really lies in shared/, outside linked/.
    // Whether a file is inside has to be judged against the folder the link leads to, or every
    // file in it would be refused.
    std::filesystem::create_directory_symlink(elsewhere, linked / "Resources");
    // Replaces the root that SetUp chose, so the path "note" is looked up in the linked folder.
    Resources::SetRoot(linked);
    const TextAsset* note = Resources::Load<TextAsset>("note");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), "shared");
}

TEST_F(ResourcesTest, TextAssetIsTheFirstOfTxtXmlJson) {
    // Each name drops one more extension: a has all three files, b lacks .txt and c has just
    // .json. Together they fix the order of preference.
    Write("Texts/a.txt", "from txt");
    Write("Texts/a.xml", "<from>xml</from>");
    Write("Texts/a.json", R"({"from": "json"})");
    Write("Texts/b.xml", "<from>xml</from>");
    Write("Texts/b.json", R"({"from": "json"})");
    Write("Texts/c.json", R"({"type": "ResEnemy", "level": 4})");
    struct Case {
        const char* path;
        const char* text;
    };
    const Case cases[] = {
        {"Texts/a", "from txt"},
        {"Texts/b", "<from>xml</from>"},
        {"Texts/c", R"({"type": "ResEnemy", "level": 4})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TextAsset* text = Resources::Load<TextAsset>(c.path);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), c.text);
        // The text and the raw bytes must agree, and for c this means the JSON is handed over as
        // written, with its "type" member uninterpreted.
        EXPECT_EQ(std::string(text->bytes().begin(), text->bytes().end()), c.text);
    }
    Enemy* asData = Resources::Load<Enemy>("Texts/c");
    ASSERT_NE(asData, nullptr) << "the same .json file is also a data asset, a separate one";
    EXPECT_EQ(asData->level, 4);
    // Enemy and TextAsset pointers cannot be compared directly, so both are converted to their
    // common base. Two distinct addresses show that the cache tells kinds of asset apart as well
    // as paths.
    EXPECT_NE(static_cast<Object*>(asData), static_cast<Object*>(Resources::Load<TextAsset>("Texts/c")));

    // The explicit length carries the string past the NUL, where construction from a plain C
    // string would stop.
    Write("Texts/binary.txt", std::string("\xEF\xBB\xBFhi\0there", 10));
    TextAsset* binary = Resources::Load<TextAsset>("Texts/binary");
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(binary->bytes().size(), 10u) << "bytes as they are, a byte order mark and a NUL included";

    EXPECT_EQ(Problems(), 0);
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/none"), nullptr);
    // The message quotes the asset path and no file name, since three extensions could have
    // matched.
    EXPECT_TRUE(log().Contains("no text asset \"Texts/none\"", LogLevel::Warning));
}

TEST_F(ResourcesTest, AssetsAddedInCodeLoadByPath) {
    TextAsset* greeting = Resources::AddText("Generated/greeting", "hello");
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("Generated/greeting"), greeting);
    auto made = std::make_unique<Enemy>();
    made->level = 42;
    // Taken before the move, because Add receives ownership and made is empty afterwards. The
    // pointer stays usable as long as Resources holds the asset.
    Enemy* raw = made.get();
    ASSERT_TRUE(Resources::Add("Generated/enemy", std::move(made)));
    EXPECT_EQ(Resources::Load<Enemy>("Generated/enemy"), raw);
    // The name comes from the last part of the path, as it does for an asset loaded from a file.
    EXPECT_EQ(raw->name(), "enemy");
    EXPECT_EQ(Problems(), 0);

    // A taken path is refused and not replaced: the later load as a Weapon still finds a ResEnemy
    // there.
    EXPECT_FALSE(Resources::Add("Generated/enemy", std::make_unique<Enemy>()));
    EXPECT_TRUE(log().Contains("already holds an asset", LogLevel::Error));
    // Paths for added assets follow the same rule against ".." as paths for loading.
    EXPECT_EQ(Resources::AddText("../escape", "x"), nullptr);
    EXPECT_TRUE(log().Contains("\"..\"", LogLevel::Error));
    EXPECT_EQ(Resources::Load<Weapon>("Generated/enemy"), nullptr);
    EXPECT_TRUE(log().Contains("is a ResEnemy, not a ResWeapon", LogLevel::Error));
}

TEST_F(ResourcesTest, UnloadUnusedAssetsFreesWhatNoLiveObjectReferences) {
    // The folder name states the expected fate: Keep/ is reachable from something live or from an
    // added asset, Drop/ is not. Held leads on to chained, so references have to be followed
    // through assets too.
    Write("Keep/held.json", R"({"type": "ResEnemy", "next": "Keep/chained"})");
    Write("Keep/chained.json", R"({"type": "ResEnemy"})");
    Write("Keep/templated.json", R"({"type": "ResEnemy"})");
    Write("Keep/inactive.json", R"({"type": "ResEnemy"})");
    Write("Keep/slot.txt", "in a record of an array");
    Write("Keep/fromAdded.json", R"({"type": "ResEnemy"})");
    Write("Drop/loose.json", R"({"type": "ResEnemy", "level": 1})");
    Write("Drop/cycleA.json", R"({"type": "ResEnemy", "next": "Drop/cycleB"})");
    Write("Drop/cycleB.json", R"({"type": "ResEnemy", "next": "Drop/cycleA"})");
    Write("Drop/orphan.json", R"({"type": "ResEnemy"})");
    Write("Drop/text.txt", "nobody reads me");

    auto* holder = SceneObject::Create("holder")->AddComponent<Holder>();
    holder->enemy = Resources::Load<Enemy>("Keep/held");
    // This text is reachable just through a record inside the component's array.
    holder->slots.push_back(Slot{Resources::Load<TextAsset>("Keep/slot")});
    SceneObject* sleeper = SceneObject::Create("sleeper");
    // An inactive object still counts as a user of its assets, and so does the template below.
    sleeper->SetActive(false);
    sleeper->AddComponent<Holder>()->enemy = Resources::Load<Enemy>("Keep/inactive");
    SceneObject::CreateTemplate("template")->AddComponent<Holder>()->enemy = Resources::Load<Enemy>("Keep/templated");
    SceneObject* doomed = SceneObject::Create("doomed");
    doomed->AddComponent<Holder>()->enemy = Resources::Load<Enemy>("Drop/orphan");
    // The orphan had a user once. Step() runs after Destroy so that the object is gone before the
    // unload looks for users.
    Object::Destroy(doomed);
    Step();
    // No scene object refers to this asset, yet it must survive, along with what its next names:
    // it was made in code and has no file to be read from again.
    auto added = std::make_unique<Enemy>();
    added->next = Resources::Load<Enemy>("Keep/fromAdded");
    ASSERT_TRUE(Resources::Add("Generated/added", std::move(added)));

    // These refs watch the assets without keeping them alive. Later checks use the positions: 0 is
    // held, 1 is chained and 4 is the slot's text.
    const Ref<Object> kept[] = {
        Resources::Load<Enemy>("Keep/held"),       Resources::Load<Enemy>("Keep/chained"),
        Resources::Load<Enemy>("Keep/templated"),  Resources::Load<Enemy>("Keep/inactive"),
        Resources::Load<TextAsset>("Keep/slot"),   Resources::Load<Enemy>("Keep/fromAdded"),
        Resources::Load<Enemy>("Generated/added"),
    };
    // cycleA and cycleB refer to each other, so counting references would keep both; they go
    // because nothing live leads to either.
    const Ref<Object> dropped[] = {
        Resources::Load<Enemy>("Drop/loose"),    Resources::Load<Enemy>("Drop/cycleA"),
        Resources::Load<Enemy>("Drop/cycleB"),   Resources::Load<Enemy>("Drop/orphan"),
        Resources::Load<TextAsset>("Drop/text"),
    };
    for (const auto& ref : kept)
        ASSERT_NE(ref, nullptr);
    for (const auto& ref : dropped)
        ASSERT_NE(ref, nullptr);
    EXPECT_EQ(Problems(), 0);

    Resources::UnloadUnusedAssets();
    // Counts passes and not assets: it is 1 although five assets were dropped.
    EXPECT_EQ(Resources::unloadCount(), 1);
    for (std::size_t i = 0; i < std::size(kept); ++i)
        EXPECT_NE(kept[i], nullptr) << "kept " << i;
    for (std::size_t i = 0; i < std::size(dropped); ++i)
        EXPECT_EQ(dropped[i], nullptr) << "dropped " << i;
    EXPECT_EQ(holder->enemy->next.get(), Resources::Load<Enemy>("Keep/chained"));

    // The level changes from 1 to 9 in the file, so reading 9 proves a fresh read and not an
    // answer from the cache.
    Write("Drop/loose.json", R"({"type": "ResEnemy", "level": 9})");
    Enemy* reloaded = Resources::Load<Enemy>("Drop/loose");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->level, 9) << "a freed asset is read from its file again";

    // Removes the sole live reference to held, and with it the path to chained. The holder's slots
    // are untouched, so the slot's text must outlast the same pass.
    holder->enemy = nullptr;
    Resources::UnloadUnusedAssets();
    EXPECT_EQ(Resources::unloadCount(), 2);
    EXPECT_EQ(kept[0], nullptr) << "no longer referenced";
    EXPECT_EQ(kept[1], nullptr) << "only the freed asset referenced it";
    EXPECT_NE(kept[4], nullptr) << "still in the holder's array of records";
}

TEST_F(ResourcesTest, EngineStartSetsTheRootAndShutdownFreesTheAssets) {
    Write("Enemies/grunt.json", R"({"type": "ResEnemy", "level": 3})");
    // Kept as a Ref because a raw pointer would dangle after the restart, whereas a Ref can be
    // compared with null.
    const Ref<Enemy> before = Resources::Load<Enemy>("Enemies/grunt");
    ASSERT_NE(before, nullptr);
    // The setting has to be in place before Restart(), since the engine's start is what turns it
    // into the Resources root.
    settings.assetsFolder = root;
    Restart();
    EXPECT_EQ(before, nullptr) << "the assets went with the engine";
    EXPECT_EQ(Resources::root(), root);
    // The file is still on disk, so the same path loads again through the new root.
    Enemy* after = Resources::Load<Enemy>("Enemies/grunt");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->level, 3);
}

}  // namespace
