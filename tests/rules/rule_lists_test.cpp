/*
 * Checks the helpers that read rule records and lists. It covers flags in either stored form, the
 * enabled-only view of a list and lookup by position in it, text fields that read empty unless
 * they hold a string, home-relative path storage and its round trip, the record-name check, and
 * each kind's list keys. Each test builds its inputs as Value records and walks a table of cases,
 * so a failing case is named by its trace or message while the others still run.
 */
#include "rules/rule_lists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "rules/home_relative_path.h"
#include "tests/support/temp_session.h"

namespace menuvia::testing {
namespace {

using platform::Value;

// Builds a record with a display name and, unless flag is null, an "enable" entry; a null flag
// leaves the key absent, which is how a record with no flag at all is tested.
Value recordEnabledBy(Value flag, const std::string& name) {
    Value record;
    if (!flag.isNull()) {
        record.set("enable", std::move(flag));
    }
    record.set("displayName", name);
    return record;
}

// Flags are written as the string "1" by some writers and as numbers by others.
TEST(RuleFlagTest, BothStoredFormsAreRead) {
    struct Case {
        Value flag;
        bool on = false;
    };
    // Nonzero numbers (0.5 included) and true read as on; the string "0", zero, false, a missing
    // flag and the empty string read as off. Each flag is checked bare and inside a record, so
    // flagIsOn and isEnabledRecord must agree.
    const Case cases[] = {
        {Value("1"), true}, {Value(1), true},    {Value(7), true},    {Value(true), true},
        {Value(0.5), true}, {Value("0"), false}, {Value(0), false},   {Value(false), false},
        {Value(), false},   {Value(""), false},  {Value(0.0), false},
    };
    for (const auto& c : cases) {
        // describe() names the flag, since a failure in the loop would otherwise not say which
        // case it was.
        EXPECT_EQ(flagIsOn(c.flag), c.on) << c.flag.describe();
        EXPECT_EQ(isEnabledRecord(recordEnabledBy(c.flag, "x")), c.on) << c.flag.describe();
    }
}

// Enabled, disabled, enabled, disabled, enabled: the published list holds the first, third
// and fifth records, and a menu tag counts those.
TEST(RuleTagTest, TagCountsEnabledRecordsOnly) {
    // The sixth record has no enable key at all, and it is left out of the enabled view just like
    // the records whose flag is off.
    const platform::Array list{
        recordEnabledBy(Value("1"), "first"),  recordEnabledBy(Value(0), "second"),
        recordEnabledBy(Value(1), "third"),    recordEnabledBy(Value("0"), "fourth"),
        recordEnabledBy(Value(true), "fifth"), recordEnabledBy(Value(), "no flag")};
    EXPECT_EQ(enabledRecords(list), (platform::Array{list[0], list[2], list[4]}));
    struct Case {
        std::int64_t position;
        const char* name;  // nullptr: no record
    };
    // Positions count enabled records only: position 1 is "third", the second enabled record.
    // Out-of-range positions, negative or at either end of the 64-bit range, must give null.
    const Case cases[] = {{0, "first"},  {1, "third"},         {2, "fifth"},        {3, nullptr},
                          {-1, nullptr}, {INT64_MAX, nullptr}, {INT64_MIN, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        const Value* record = enabledRecordAt(list, c.position);
        if (c.name == nullptr) {
            EXPECT_EQ(record, nullptr);
        } else {
            // ASSERT ends this case before a null record could be dereferenced.
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(recordText(*record, "displayName"), c.name);
        }
    }
    // An empty list has no position 0 either.
    EXPECT_EQ(enabledRecordAt({}, 0), nullptr);
}

TEST(RuleTextTest, FieldsThatAreNoTextReadEmpty) {
    Value record;
    // Only strings count as text: a number under displayName, a missing key and a Value that is
    // not a record all read as the empty string.
    record.set("displayName", 12);
    record.set("extension", "txt");
    EXPECT_EQ(recordText(record, "displayName"), "");
    EXPECT_EQ(recordText(record, "missing"), "");
    EXPECT_EQ(recordText(record, "extension"), "txt");
    EXPECT_EQ(recordText(Value("not a record"), "extension"), "");
}

class HomeRelativePathTest : public SessionTest {};

// Only the home folder itself, as whole path components, becomes "~": a neighbour whose name
// begins like the home keeps its path. The expansion restores every path exactly.
TEST_F(HomeRelativePathTest, HomePrefixBecomesTilde) {
    const std::string home = platform::folders::home();
    const std::string users = platform::folders::usersFolder();
    struct Case {
        std::string path;
        std::string stored;
    };
    // The loginName() + "2" case is a sibling folder whose name begins like the home folder's; a
    // plain string-prefix match would store it as "~2/x", so only whole components may be
    // replaced. A trailing slash on home is kept as "~/".
    const Case cases[] = {
        {home + "/Projects", "~/Projects"},
        {home, "~"},
        {home + "/", "~/"},
        {users + "/" + platform::folders::loginName() + "2/x",
         users + "/" + platform::folders::loginName() + "2/x"},
        {"/Volumes/Backup/x", "/Volumes/Backup/x"},
        {users + "/someone/x", users + "/someone/x"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(homeRelativePath(c.path), c.stored);
        // The round trip must rebuild every input exactly, including the trailing slash and the
        // empty path.
        EXPECT_EQ(absolutePathFromHomeRelative(homeRelativePath(c.path)), c.path);
    }
}

TEST(RecordNameTest, NamesThatCouldLeaveTheirFolderAreUnsafe) {
    struct Case {
        std::string name;
        bool safe;
    };
    // A name is unsafe when it could step out of its folder: "." or ".." as the whole name, any
    // "/", and an embedded NUL. Dots inside a name ("x..y", "...") and a leading dot (".env") are
    // allowed, as is the empty name.
    const Case cases[] = {
        {"Text Document", true},
        {"txt", true},
        {"", true},
        {"a.b", true},
        {".env", true},
        {"../secret", false},
        {"..", false},
        {"a/b", false},
        {"/etc/passwd", false},
        {"x..y", true},
        {"Notes v1..2", true},
        {"...", true},
        {".", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isSafeRecordName(c.name), c.safe) << c.name;
    }
}

TEST(RuleListInfoTest, EveryKindHasItsKeys) {
    struct Case {
        RuleKind kind;
        std::string key;
        const char* enableAllKey;
    };
    // CopyFilesTo and CommonPath have no enable-all switch, so their enableAllKey is null.
    // CreateNewFile's switch key ends in "Files" while its list key ends in "File".
    const Case cases[] = {
        {RuleKind::CreateNewFile, "arrOfCreateNewFile", "enableAllOfCreateNewFiles"},
        {RuleKind::CopyFilesTo, "arrOfCopyFilesTo", nullptr},
        {RuleKind::CommonPath, "arrOfCommonPath", nullptr},
        {RuleKind::CustomIcon, "arrOfCustomIcon", "enableAllOfCustomIcon"},
        {RuleKind::Others, "arrOfOthers", "enableAllOfOthers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto& info = ruleListInfo(c.kind);
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.key, c.key);
        if (c.enableAllKey == nullptr) {
            EXPECT_EQ(info.enableAllKey, nullptr);
        } else {
            ASSERT_NE(info.enableAllKey, nullptr);
            EXPECT_STREQ(info.enableAllKey, c.enableAllKey);
        }
    }
}

}  // namespace
}  // namespace menuvia::testing
