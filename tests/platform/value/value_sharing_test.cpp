// Copies of a list or dictionary share it until one of them changes it; a change made through
// any holder must never show in another.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/value.h"

namespace {

using platform::Array;
using platform::Dictionary;
using platform::Value;

// Each call builds a new dictionary, so a second call gives an equal value that shares nothing
// with the first. For example, record(1) holds "Place 1" and "~/Place 1".
Value record(int i) {
    return Dictionary{{"displayName", Value("Place " + std::to_string(i))},
                      {"enable", Value(1)},
                      {"realPath", Value("~/Place " + std::to_string(i))}};
}

// list(3) holds record(0), record(1) and record(2). Tests call it again to get an unchanged
// reference that was built apart from the value under test.
Value list(int count) {
    Array records;
    for (int i = 0; i < count; ++i) {
        records.push_back(record(i));
    }
    return records;
}

// The name is streamed into each failure message so the change that broke sharing is identified.
struct Change {
    const char* name;
    std::function<void(Value&)> apply;
};

// Every way a holder can change a list of records or one of them.
const std::vector<Change>& listChanges() {
    // Each change indexes records 1 or 2, so it needs a list of at least three. Each change must
    // also make list(3) differ, which the first test checks with EXPECT_NE.
    static const std::vector<Change> changes{
        {"append", [](Value& v) { v.append(record(99)); }},
        {"pointer push_back", [](Value& v) { v.array()->push_back(record(98)); }},
        {"pointer erase", [](Value& v) { v.array()->erase(v.array()->begin()); }},
        {"record set", [](Value& v) { (*v.array())[1].set("enable", 0); }},
        {"record remove", [](Value& v) { (*v.array())[1].remove("realPath"); }},
        {"record pointer",
         [](Value& v) { (*(*v.array())[2].dictionary())["displayName"] = Value("renamed"); }},
        {"assign", [](Value& v) { v = Value(Array{}); }},
    };
    return changes;
}

// The copy starts out sharing the original. The EXPECT_NE shows that the change really happened,
// so the EXPECT_EQ cannot pass just because nothing changed.
TEST(ValueSharing, ACopyChangedLeavesTheOriginalAsItWas) {
    for (const auto& change : listChanges()) {
        const Value original = list(3);
        const Value before = list(3);
        Value copy = original;
        change.apply(copy);
        EXPECT_EQ(original, before) << change.name;
        EXPECT_NE(copy, before) << change.name;
    }
}

// copyOfCopy shares with copy as well. A change through the original must show in neither of the
// two.
TEST(ValueSharing, TheOriginalChangedLeavesEarlierCopiesAsTheyWere) {
    for (const auto& change : listChanges()) {
        Value original = list(3);
        const Value copy = original;
        const Value copyOfCopy = copy;
        change.apply(original);
        EXPECT_EQ(copy, list(3)) << change.name;
        EXPECT_EQ(copyOfCopy, list(3)) << change.name;
    }
}

// A pointer for changing taken before a copy is made still changes its own value only.
TEST(ValueSharing, APointerTakenBeforeACopyChangesItsOwnValueOnly) {
    Value original = list(2);
    // Both pointers are taken while original is the only holder. The copies below are made after
    // these pointers already exist.
    Array* records = original.array();
    Dictionary* first = (*records)[0].dictionary();
    // Writes through records and first must reach original only, not copy or copyOfRecord.
    const Value copy = original;
    const Value copyOfRecord = (*records)[0];
    records->push_back(record(7));
    (*first)["displayName"] = Value("changed");
    EXPECT_EQ(copy, list(2));
    EXPECT_EQ(copyOfRecord, record(0));
    // Size 3 is list(2) plus the one record pushed through the pointer.
    EXPECT_EQ(original.size(), 3u);
    EXPECT_EQ(original.at(0)["displayName"].stringValue(), "changed");
}

// sharesContainerWith makes sharing visible, which equality alone cannot show.
TEST(ValueSharing, CopiesShareUntilOneChanges) {
    const Value original = list(3);
    Value copy = original;
    EXPECT_TRUE(copy.sharesContainerWith(original));
    EXPECT_TRUE(copy.at(1).sharesContainerWith(original.at(1)));
    copy.append(record(3));
    EXPECT_FALSE(copy.sharesContainerWith(original));
    // The records themselves are still shared: only the list was copied.
    EXPECT_TRUE(copy.at(1).sharesContainerWith(original.at(1)));
    // Equal but separately built containers do not share. Scalars hold no container, so they never
    // share.
    EXPECT_FALSE(Value(Array{}).sharesContainerWith(Value(Array{})));
    EXPECT_FALSE(Value(5).sharesContainerWith(Value(5)));
}

// Removing a key that is not there changes nothing, so the copy keeps sharing. Removing a present
// key separates the copy, and the original keeps "enable".
TEST(ValueSharing, RemovingAnAbsentKeyKeepsTheDictionaryShared) {
    const Value original = record(1);
    Value copy = original;
    copy.remove("absent");
    EXPECT_TRUE(copy.sharesContainerWith(original));
    copy.remove("enable");
    EXPECT_FALSE(copy.sharesContainerWith(original));
    EXPECT_TRUE(original.contains("enable"));
}

// A moved-from list reads as an empty list, not as null. Appending to it leaves taken at 2.
TEST(ValueSharing, AMovedFromContainerIsEmptyOfItsKind) {
    Value records = list(2);
    Value taken = std::move(records);
    EXPECT_EQ(taken.size(), 2u);
    // NOLINTBEGIN(bugprone-use-after-move): what a moved-from value reads as is the point
    ASSERT_TRUE(records.isArray());
    EXPECT_EQ(records.size(), 0u);
    EXPECT_EQ(records, Value(Array{}));
    records.append(1);
    EXPECT_EQ(records.size(), 1u);
    // NOLINTEND(bugprone-use-after-move)
    EXPECT_EQ(taken.size(), 2u);
}

TEST(ValueSharing, EqualityComparesContentsWhereverTheyAreKept) {
    Value a = list(2);
    Value b = list(2);
    EXPECT_EQ(a, b);
    // Taking the pointer for changing may move a's contents to storage of its own, yet a must
    // still compare equal by contents.
    a.array();  // handed out for changing, not changed
    EXPECT_EQ(a, b);
    b.append(1);
    EXPECT_NE(a, b);
    // Empty contents of different kinds are not equal.
    EXPECT_NE(Value(Array{}), Value(Dictionary{}));
}

// Readers on other threads copy and read the shared list while its holder changes its own copy.
TEST(ValueSharing, ReadersOnOtherThreadsSeeTheListTheyCopied) {
    const Value published = list(200);
    std::vector<std::thread> readers;
    // Each thread counts in its own slot, so the threads never write the same counter.
    std::vector<int> mismatches(4, 0);
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        readers.emplace_back([&published, &mismatches, t] {
            for (int round = 0; round < 200; ++round) {
                const Value copy = published;
                if (copy.size() != 200 ||
                    copy.at(199)["displayName"].stringValue() != "Place 199") {
                    ++mismatches[t];
                }
            }
        });
    }
    // working starts out sharing published. Its first change has to separate it, or the readers
    // would see the sets and appends.
    Value working = published;
    for (int round = 0; round < 200; ++round) {
        (*working.array())[static_cast<std::size_t>(round)].set("enable", 0);
        working.append(record(round));
    }
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(mismatches.size(), 0));
    EXPECT_EQ(published, list(200));
    // 200 records plus 200 appended.
    EXPECT_EQ(working.size(), 400u);
}

}  // namespace
