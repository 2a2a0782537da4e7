/*
 * Checks the typed record wrappers. It covers what each kind's factory writes into a new record,
 * that every flag accessor accepts "1", 1 or true, and the values derived from fields: template
 * file names, whether a folder is set, and how an Others action is classified. Factories are
 * compared by exact Value, so changing a string "1" to a number 1, or 0 to false, fails here even
 * though the truth value is the same.
 */
#include "rules/rule_records.h"

#include <gtest/gtest.h>

#include <string>

namespace menuvia::testing {
namespace {

using platform::Value;

// What each writer stores is what the Finder extension and older stores expect: the exact
// types matter, not only the truth values.
TEST(RuleRecordTest, AddedRecordsKeepTheirWritersForms) {
    const Value newFile = CreateNewFileRule::added("Report", "docx");
    // A new file rule stores both flags as the string "1" and leaves enableMainMenu unset, which
    // readers then treat as off.
    EXPECT_EQ(newFile["enable"], Value("1"));
    EXPECT_EQ(newFile["modified"], Value("1"));
    EXPECT_EQ(newFile["displayName"], Value("Report"));
    EXPECT_EQ(newFile["extension"], Value("docx"));
    EXPECT_FALSE(newFile.contains("enableMainMenu"));

    const Value copyTo = CopyFilesToRule::added("~/Documents");
    // Copy-to and common-path records store enable as the number 1, unlike the string form above;
    // a new copy-to record starts with an empty display name.
    EXPECT_EQ(copyTo, Value(platform::Dictionary{
                          {"enable", 1}, {"realPath", "~/Documents"}, {"displayName", ""}}));

    const Value commonPath = CommonPathRule::make("~/Music", "Tunes");
    EXPECT_EQ(commonPath, Value(platform::Dictionary{
                              {"enable", 1}, {"realPath", "~/Music"}, {"displayName", "Tunes"}}));

    const Value icon = CustomIconRule::added({1, 2, 3}, "Red.png");
    // The icon rule mixes forms: enable is numeric while modified is the string "1".
    EXPECT_EQ(icon["enable"], Value(1));
    EXPECT_EQ(icon["modified"], Value("1"));
    EXPECT_EQ(icon["icon"], Value(platform::Data{1, 2, 3}));
    EXPECT_EQ(icon["displayName"], Value("Red.png"));

    const Value others = OthersRule::addedApplication("Typora");
    // An added application starts disabled; its action is "Open in " plus the application's name
    // and is reused as the display name, and both modified flags are 0.
    EXPECT_EQ(others, Value(platform::Dictionary{{"Action", "Open in Typora"},
                                                 {"displayName", "Open in Typora"},
                                                 {"enable", 0},
                                                 {"nameModified", 0},
                                                 {"Note", ""},
                                                 {"noteModified", 0}}));
}

TEST(RuleRecordTest, ReadersTakeEitherFlagForm) {
    for (const Value& on : {Value("1"), Value(1), Value(true)}) {
        SCOPED_TRACE(on.describe());
        Value record;
        // One record carries every flag name, so each wrapper reads its own flags from the same
        // dictionary and ignores the rest.
        for (const char* flag :
             {"enable", "modified", "enableMainMenu", "nameModified", "noteModified"}) {
            record.set(flag, on);
        }
        EXPECT_TRUE(CreateNewFileRule(record).enable());
        EXPECT_TRUE(CreateNewFileRule(record).modified());
        EXPECT_TRUE(CreateNewFileRule(record).enableMainMenu());
        EXPECT_TRUE(CopyFilesToRule(record).enable());
        EXPECT_TRUE(CommonPathRule(record).enable());
        EXPECT_TRUE(CustomIconRule(record).enable());
        EXPECT_TRUE(CustomIconRule(record).modified());
        EXPECT_TRUE(OthersRule(record).enable());
        EXPECT_TRUE(OthersRule(record).nameModified());
        EXPECT_TRUE(OthersRule(record).noteModified());
    }
    // An empty dictionary reads as off for each flag checked here and as no icon bytes.
    const Value empty = platform::Dictionary{};
    EXPECT_FALSE(CreateNewFileRule(empty).enable());
    EXPECT_FALSE(CreateNewFileRule(empty).enableMainMenu());
    EXPECT_TRUE(CustomIconRule(empty).icon().empty());
}

TEST(RuleRecordTest, MeaningsDerivedFromFields) {
    EXPECT_TRUE(CreateNewFileRule(CreateNewFileRule::added("Text", "txt")).hasTemplateFile());
    // An empty extension means no template file. The template name is displayName, a dot and the
    // extension ("Text.txt"), or the bare displayName when the extension is empty ("Makefile").
    EXPECT_FALSE(CreateNewFileRule(CreateNewFileRule::added("Other", "")).hasTemplateFile());
    EXPECT_EQ(CreateNewFileRule(CreateNewFileRule::added("Text", "txt")).templateFileName(),
              "Text.txt");
    EXPECT_EQ(CreateNewFileRule(CreateNewFileRule::added("Makefile", "")).templateFileName(),
              "Makefile");
    // A realPath of "Undefined" counts as no folder, while an actual path does.
    EXPECT_FALSE(CopyFilesToRule(CopyFilesToRule::added("Undefined")).hasFolder());
    EXPECT_TRUE(CopyFilesToRule(CopyFilesToRule::added("~/Desktop")).hasFolder());
    struct Case {
        std::string action;
        bool openIn;
        bool service;
    };
    // isOpenIn needs the prefix "Open in " with its space, so "Open inTerminal" fails. The three
    // service actions match only in exact case, so the lower-case Baidu line and "Copy Path" are
    // neither kind.
    const Case cases[] = {
        {"Open in Terminal", true, false},   {"Open inTerminal", false, false},
        {"Change to QR Code", false, true},  {"Translate by Google", false, true},
        {"Translate by Baidu", false, true}, {"translate by baidu", false, false},
        {"Copy Path", false, false},
    };
    for (const auto& c : cases) {
        Value record;
        record.set("Action", c.action);
        EXPECT_EQ(OthersRule(record).isOpenIn(), c.openIn) << c.action;
        EXPECT_EQ(OthersRule(record).isServiceRow(), c.service) << c.action;
    }
}

}  // namespace
}  // namespace menuvia::testing
