/*
 * Tests Value's container access: chained lookups, set, remove, append and at, used on
 * dictionaries, arrays and other kinds, along with deep copies, the strict pointer accessors and
 * describe(). Access to something absent, or of the wrong kind, must give a null Value or change
 * nothing.
 */
#include <gtest/gtest.h>

#include "platform/value.h"

namespace {

using platform::Array;
using platform::Dictionary;
using platform::Value;

TEST(ValueAccess, DictionaryLookupsChainThroughMissingKeys) {
    Value action;
    action.set("Tag", 7);
    action.set("Options", Dictionary{{"Depth", Value(2)}});
    EXPECT_EQ(action["Tag"].integerValue(), 7);
    EXPECT_EQ(action["Options"]["Depth"].integerValue(), 2);
    // A missing key gives null, and indexing null again still gives null, so a chain of lookups
    // needs no checks between steps.
    EXPECT_TRUE(action["Missing"]["Deeper"].isNull());
    EXPECT_TRUE(Value(5)["Tag"].isNull());
}

TEST(ValueAccess, SetMakesADictionaryReplacesAndNullRemoves) {
    Value record;
    record.set("Name", "first");
    record.set("Name", "second");
    record.set("Size", 3);
    EXPECT_TRUE(record.isDictionary());
    EXPECT_EQ(record.size(), 2u);
    EXPECT_EQ(record["Name"].stringValue(), "second");
    // Setting null removes the key instead of storing a null, and removing a key that was never
    // there does nothing.
    record.set("Size", nullptr);
    EXPECT_FALSE(record.contains("Size"));
    record.remove("Name");
    record.remove("Never there");
    EXPECT_EQ(record.size(), 0u);
}

TEST(ValueAccess, ContainerOperationsLeaveOtherTypesAlone) {
    Value number(4);
    // set and append turn only a null into a container; a number is left as it was and its size
    // stays 0.
    number.set("Key", 1);
    number.append(2);
    EXPECT_EQ(number, Value(4));
    EXPECT_EQ(number.size(), 0u);
}

TEST(ValueAccess, AppendMakesAnArrayAndAtGuardsTheRange) {
    Value list;
    list.append("a");
    list.append(2);
    ASSERT_TRUE(list.isArray());
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.at(0).stringValue(), "a");
    EXPECT_EQ(list.at(1).integerValue(), 2);
    // Index 2 is one past the end, so at gives null.
    EXPECT_TRUE(list.at(2).isNull());
    EXPECT_TRUE(Value("a").at(0).isNull());
}

TEST(ValueAccess, CopiesAreDeep) {
    Value original(Dictionary{{"List", Value(Array{Value(1)})}});
    Value copy = original;
    platform::Dictionary* entries = copy.dictionary();
    ASSERT_NE(entries, nullptr);
    // Changing the nested array through the copy's dictionary pointer must not reach the original.
    entries->at("List").append(2);
    EXPECT_EQ(original["List"].size(), 1u);
    EXPECT_EQ(copy["List"].size(), 2u);
}

TEST(ValueAccess, StrictAccessorsGiveOnlyTheStoredType) {
    const Value text("t");
    EXPECT_NE(text.string(), nullptr);
    EXPECT_EQ(text.data(), nullptr);
    EXPECT_EQ(text.date(), nullptr);
    EXPECT_EQ(text.array(), nullptr);
    EXPECT_EQ(text.dictionary(), nullptr);
    EXPECT_EQ(Value(platform::Date{3}).date()->secondsSince1970, 3);
}

TEST(ValueAccess, DescribeShowsStructure) {
    Value record;
    record.set("Name", "a\"b");
    record.set("List", Array{Value(1), Value(true), Value(platform::Data{1, 2})});
    // List comes before Name although Name was set first; the quote inside the string is escaped,
    // and data shows only its length.
    EXPECT_EQ(record.describe(), R"({"List": [1, true, <2 bytes>], "Name": "a\"b"})");
}

}  // namespace
