/*
 * Covers a store's reading and writing within one session. This includes the typed readers and
 * their conversions, typeOf and the standard store's search of the global domain, removal,
 * addMissing, and writes reaching the file at once. It also covers one object per suite name, the
 * standard domain setting, a fresh session resetting contents while keeping objects, and threads
 * writing in parallel. Stores come from Defaults::suite or Defaults::standard, and each writes to
 * the file preferencesFile names for its domain.
 */
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "platform/defaults.h"
#include "tests/platform/defaults/preferences_file.h"
#include "tests/support/temp_session.h"

namespace {

using menuvia::testing::preferencesFile;
using menuvia::testing::SessionTest;
using platform::Array;
using platform::Defaults;
using platform::Dictionary;
using platform::Value;

using DefaultsValues = SessionTest;

TEST_F(DefaultsValues, TypedReadersApplyThePlatformRules) {
    Defaults& suite = Defaults::suite("test.values");
    // Strings are stored under keys later read as other kinds: "YES" reads as true and "42 items"
    // as 42.
    suite.set("Flag", "YES");
    suite.set("Count", "42 items");
    suite.set("Name", "Menu");
    suite.set("List", Array{Value(1), Value(2)});
    suite.set("Record", Dictionary{{"Key", Value("v")}});

    EXPECT_TRUE(suite.boolean("Flag"));
    EXPECT_EQ(suite.integer("Count"), 42);
    EXPECT_EQ(suite.string("Name"), "Menu");
    EXPECT_EQ(suite.array("List"), (Array{Value(1), Value(2)}));
    EXPECT_EQ(suite.dictionary("Record"), (Dictionary{{"Key", Value("v")}}));
    // Wrong types and absent keys read as empty.
    EXPECT_EQ(suite.string("Count"), "42 items");
    EXPECT_EQ(suite.string("List"), std::nullopt);
    EXPECT_TRUE(suite.array("Name").empty());
    EXPECT_TRUE(suite.dictionary("List").empty());
    EXPECT_FALSE(suite.boolean("Absent"));
    EXPECT_EQ(suite.integer("Absent"), 0);
    EXPECT_TRUE(suite.object("Absent").isNull());
}

TEST_F(DefaultsValues, TypeOfNamesTheStoredKindAndSearchesTheGlobalDomainForTheStandardStore) {
    Defaults& suite = Defaults::suite("test.kinds");
    suite.set("List", Array{Value(1)});
    suite.set("Record", Dictionary{{"Key", Value("v")}});
    suite.set("Text", "YES");
    suite.set("Off", false);
    // This key is set only in the global domain: a suite reads it as absent, while the standard
    // store finds it as a string.
    Defaults::suite(platform::kGlobalDomain).set("AppleInterfaceStyle", "Dark");
    Defaults::standard().set("Count", 3);

    const std::pair<const char*, Value::Type> kinds[] = {
        {"List", Value::Type::Array},  {"Record", Value::Type::Dictionary},
        {"Text", Value::Type::String}, {"Off", Value::Type::Bool},
        {"Absent", Value::Type::Null}, {"AppleInterfaceStyle", Value::Type::Null}};
    for (const auto& [key, kind] : kinds) {
        EXPECT_EQ(suite.typeOf(key), kind) << key;
    }
    EXPECT_EQ(Defaults::standard().typeOf("Count"), Value::Type::Integer);
    EXPECT_EQ(Defaults::standard().typeOf("AppleInterfaceStyle"), Value::Type::String);
    EXPECT_EQ(Defaults::standard().typeOf("Absent"), Value::Type::Null);
}

TEST_F(DefaultsValues, RemoveAndNullDeleteKeys) {
    Defaults& suite = Defaults::suite("test.values");
    suite.set("A", 1);
    suite.set("B", 2);
    suite.set("C", 3);
    suite.remove("A");
    // Setting null deletes the key just as remove does; removing a key that was never set changes
    // nothing.
    suite.set("B", nullptr);
    suite.remove("Never set");
    EXPECT_FALSE(suite.contains("A"));
    EXPECT_FALSE(suite.contains("B"));
    EXPECT_EQ(suite.snapshot(), (Dictionary{{"C", Value(3)}}));
}

TEST_F(DefaultsValues, AddMissingKeepsEveryStoredValue) {
    Defaults& suite = Defaults::suite("test.seed");
    suite.set("Off", false);
    suite.set("Empty", "");
    suite.set("List", Array{});
    int heard = 0;
    suite.observe("New", [&heard](std::string_view, const Value&) { ++heard; });

    // A stored false, an empty string and an empty array count as present and are kept; only New
    // is added, and its observer is called once.
    const auto added = suite.addMissing(Dictionary{{"Off", Value(true)},
                                                   {"Empty", Value("factory")},
                                                   {"List", Array{Value(1)}},
                                                   {"New", Value(7)}});

    EXPECT_EQ(added, std::vector<std::string>{"New"});
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(suite.object("Off"), Value(false));
    EXPECT_EQ(suite.object("Empty"), Value(""));
    EXPECT_EQ(suite.object("List"), Value(Array{}));
    const auto onDisk = platform::readPropertyListFile(preferencesFile("test.seed"));
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ((*onDisk)["New"], Value(7));
    // Once New is present, a second addMissing adds nothing, even with a different value.
    EXPECT_TRUE(suite.addMissing(Dictionary{{"New", Value(8)}}).empty());
}

TEST_F(DefaultsValues, WritesReachTheDomainFileAtOnce) {
    Defaults& suite = Defaults::suite("test.disk");
    // No synchronize follows: the set alone must put the value in the file.
    suite.set("Saved", platform::Data{1, 2, 3});
    const auto onDisk = platform::readPropertyListFile(preferencesFile("test.disk"));
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ((*onDisk)["Saved"], Value(platform::Data{1, 2, 3}));
}

TEST_F(DefaultsValues, ReadsGiveWhatTheFileHoldsNotWhatWasAskedFor) {
    Defaults& suite = Defaults::suite("test.values");
    // The null element does not survive storing, so the array reads back with two elements.
    suite.set("List", Array{Value(1), Value(), Value(2)});
    EXPECT_EQ(suite.array("List"), (Array{Value(1), Value(2)}));
}

TEST_F(DefaultsValues, OneObjectPerSuiteName) {
    EXPECT_EQ(&Defaults::suite("test.one"), &Defaults::suite("test.one"));
    EXPECT_NE(&Defaults::suite("test.one"), &Defaults::suite("test.two"));
    EXPECT_EQ(Defaults::suite("test.one").domain(), "test.one");
}

TEST_F(DefaultsValues, StandardStoreUsesTheProgramsDomain) {
    // An empty name resets the standard store to its default domain. It is reset again at the end
    // so later tests see that default.
    Defaults::setStandardDomain("");
    EXPECT_EQ(Defaults::standard().domain(), "menuvia.standard");
    Defaults::setStandardDomain("test.program");
    Defaults::standard().set("Launched", true);
    EXPECT_EQ(Defaults::standard().domain(), "test.program");
    // The standard store and the suite of the same name read and write the same file.
    EXPECT_TRUE(Defaults::suite("test.program").boolean("Launched"));
    EXPECT_TRUE(std::filesystem::exists(preferencesFile("test.program")));
    Defaults::setStandardDomain("");
}

TEST_F(DefaultsValues, AFreshSessionStartsEmptyWithTheSameObjects) {
    // The same Defaults object is used across sessions, while its contents follow the files of
    // whichever session is active.
    Defaults& suite = Defaults::suite("test.session");
    suite.set("Old", 1);
    ASSERT_TRUE(suite.contains("Old"));
    {
        const menuvia::testing::TempSession fresh;
        EXPECT_FALSE(suite.contains("Old"));
        suite.set("New", 2);
        EXPECT_TRUE(std::filesystem::exists(preferencesFile("test.session")));
    }
    // Back in the outer session: its own file again, without the inner session's key.
    EXPECT_EQ(suite.snapshot(), (Dictionary{{"Old", Value(1)}}));
}

TEST_F(DefaultsValues, ThreadsWritingDifferentKeysLoseNone) {
    Defaults& suite = Defaults::suite("test.threads");
    constexpr int kThreads = 4;
    constexpr int kWrites = 40;
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        // Each thread writes its own key 40 times and takes a snapshot between writes, so reads
        // race with writes. The file must end with every key at 40.
        threads.emplace_back([&suite, t] {
            const std::string key = "Thread" + std::to_string(t);
            for (int i = 1; i <= kWrites; ++i) {
                suite.set(key, i);
                (void)suite.snapshot();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const auto onDisk = platform::readPropertyListFile(preferencesFile("test.threads"));
    ASSERT_TRUE(onDisk.has_value());
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ((*onDisk)["Thread" + std::to_string(t)].integerValue(), kWrites);
    }
}

}  // namespace
