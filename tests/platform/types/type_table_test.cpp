/*
 * Checks that the simulated type table returned by typeTable is consistent: identifiers are
 * unique, every listed parent is itself a record, every record conforms to kItem or kContent, and
 * each extension is lower case, claimed by one record only and resolved back to that record. Each
 * check walks the whole table, so new records are covered without changing the tests.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/sim/types/type_table.h"
#include "platform/types.h"

namespace {

using platform::sim::typeTable;
namespace types = platform::types;

TEST(TypeTable, IdentifiersAreUnique) {
    std::set<std::string> seen;
    for (const auto& record : typeTable()) {
        EXPECT_TRUE(seen.insert(std::string(record.identifier)).second) << record.identifier;
    }
}

TEST(TypeTable, EveryParentIsInTheTable) {
    // The set is filled in a separate first pass so a parent listed after its child still counts
    // as known.
    std::set<std::string_view> known;
    for (const auto& record : typeTable()) {
        known.insert(record.identifier);
    }
    for (const auto& record : typeTable()) {
        for (const auto parent : record.parents) {
            EXPECT_TRUE(known.contains(parent)) << record.identifier << " -> " << parent;
        }
    }
}

// Every chain of parents ends at one of the two roots, so no type is cut off from the hierarchy.
TEST(TypeTable, EveryTypeReachesARoot) {
    for (const auto& record : typeTable()) {
        EXPECT_TRUE(types::conformsTo(record.identifier, types::kItem) ||
                    types::conformsTo(record.identifier, types::kContent))
            << record.identifier;
    }
}

TEST(TypeTable, ExtensionsAreLowerCaseAndClaimedOnce) {
    std::set<std::string_view> claimed;
    for (const auto& record : typeTable()) {
        for (const auto extension : record.extensions) {
            EXPECT_TRUE(claimed.insert(extension).second) << extension;
            for (const char c : extension) {
                EXPECT_FALSE(c >= 'A' && c <= 'Z') << extension;
            }
            // Together with the claimed-once check, this makes lookup by extension land on the one
            // record that lists it.
            EXPECT_EQ(types::preferredIdentifierForExtension(extension), record.identifier);
        }
    }
}

}  // namespace
