/*
 * Parameterised tests for parseStringTable, which takes text and a failure string by reference and
 * returns an optional table. Each TableCase pairs a text with the exact table it must give. Each
 * MalformedCase pairs a text with a fragment that the failure message must contain. The cases
 * cover comments, escapes, unquoted words, key-only entries, repeated keys, byte order marks,
 * UTF-16 in both byte orders and property list dictionaries, and the refusals name the line or the
 * construct at fault.
 */
#include "platform/sim/bundle/strings_table.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::sim::parseStringTable;
using platform::sim::StringTable;

// `name` serves both as the generated test name and as the text PrintTo shows.
struct TableCase {
    const char* name;
    std::string text;
    StringTable expected;
};

// Without this, gtest would print the case's bytes, and some texts hold NULs or UTF-16 data; the
// name alone is readable.
void PrintTo(const TableCase& value, std::ostream* out) {
    *out << value.name;
}

class StringTableParsing : public ::testing::TestWithParam<TableCase> {};

TEST_P(StringTableParsing, GivesEveryEntry) {
    std::string failure;
    // `failure` is only looked at when parsing fails, so that the assertion message can say why.
    const auto table = parseStringTable(GetParam().text, failure);
    ASSERT_TRUE(table.has_value()) << failure;
    EXPECT_EQ(*table, GetParam().expected);
}

// The final lambda turns each name into the test name, so the names must stay unique and be made
// of letters and digits only. KeyOnly shows that a lone key takes itself as its value,
// LaterEntryWins that a repeated key keeps the last value, and the PropertyListDictionary case
// that an integer entry is left out. The UTF-16 strings pass their length, 18, explicitly because
// the embedded NULs would otherwise end them.
INSTANTIATE_TEST_SUITE_P(
    Forms, StringTableParsing,
    ::testing::Values(
        TableCase{"Plain", R"("Copy" = "Kopieren";)", {{"Copy", "Kopieren"}}},
        TableCase{"Empty", "", {}},
        TableCase{"OnlyComments", "/* nothing */\n// here either\n", {}},
        TableCase{"Comments",
                  "/* the button */\n\"OK\" = \"Okay\"; // shown in alerts\n"
                  "/* a\nlonger\ncomment */ \"Cancel\" /* inside */ = /* too */ \"Abort\";",
                  {{"OK", "Okay"}, {"Cancel", "Abort"}}},
        TableCase{"LineBreakEscape", R"("a\nb" = "c\nd";)", {{"a\nb", "c\nd"}}},
        TableCase{"QuoteAndBackslashEscapes",
                  R"("say \"hi\"" = "back\\slash";)",
                  {{"say \"hi\"", "back\\slash"}}},
        TableCase{"OtherEscapes", R"("k" = "\t\r\a\b\f\v\'";)", {{"k", "\t\r\a\b\f\v'"}}},
        TableCase{"UnicodeEscape",
                  R"("caf\U00e9" = "\U4E2D\U6587";)",
                  {{"caf\xC3\xA9", "\xE4\xB8\xAD\xE6\x96\x87"}}},
        TableCase{"SurrogatePair", R"("smile" = "\UD83D\UDE00";)", {{"smile", "\xF0\x9F\x98\x80"}}},
        TableCase{"LoneSurrogate", R"("k" = "\UD83Dx";)", {{"k", "\xEF\xBF\xBDx"}}},
        TableCase{"OctalEscape", R"("k" = "\101\102\7";)", {{"k", "AB\a"}}},
        TableCase{"UnquotedWords", "Title = Menuvia_1.0;", {{"Title", "Menuvia_1.0"}}},
        TableCase{"KeyOnly", R"("Desktop";)", {{"Desktop", "Desktop"}}},
        TableCase{"LaterEntryWins", R"("k" = "one"; "k" = "two";)", {{"k", "two"}}},
        TableCase{"Utf8Text", "\"\xE4\xB8\xAD\" = \"\xC3\xA9\";", {{"\xE4\xB8\xAD", "\xC3\xA9"}}},
        TableCase{"Utf8ByteOrderMark", "\xEF\xBB\xBF\"k\" = \"v\";", {{"k", "v"}}},
        TableCase{"Utf16LittleEndian",
                  std::string("\xFF\xFE\"\0k\0\"\0=\0\"\0\xE9\0\"\0;\0", 18),
                  {{"k", "\xC3\xA9"}}},
        TableCase{"Utf16BigEndian",
                  std::string("\xFE\xFF\0\"\0k\0\"\0=\0\"\0v\0\"\0;", 18),
                  {{"k", "v"}}},
        TableCase{"PropertyListDictionary",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>OK</key><string>Okay</string><key>n</key><integer>1</integer>"
                  "</dict></plist>",
                  {{"OK", "Okay"}}}),
    [](const auto& test) { return std::string(test.param.name); });

// `cause` is matched as a substring, so a failure message may say more than the fragment.
struct MalformedCase {
    const char* name;
    std::string text;
    std::string cause;  // a part of the failure text
};

void PrintTo(const MalformedCase& value, std::ostream* out) {
    *out << value.name;
}

class MalformedStringTable : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedStringTable, IsRefusedWithItsCause) {
    std::string failure;
    EXPECT_FALSE(parseStringTable(GetParam().text, failure).has_value());
    EXPECT_NE(failure.find(GetParam().cause), std::string::npos) << failure;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MalformedStringTable,
    ::testing::Values(MalformedCase{"MissingSemicolon", "\"a\" = \"b\"\n\"c\" = \"d\";", "line 2"},
                      MalformedCase{"UnterminatedString", "\n\n\"a\" = \"b", "line 3"},
                      MalformedCase{"UnterminatedComment", "\"a\" = \"b\"; /* open", "comment"},
                      MalformedCase{"MissingValue", "\"a\" = ;", "value"},
                      MalformedCase{"StrayCharacter", "\"a\" = \"b\"; }", "key"},
                      MalformedCase{"OddUtf16", std::string("\xFF\xFE\"\0k", 5), "UTF-16"},
                      MalformedCase{
                          "PropertyListArray",
                          "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>",
                          "dictionary"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
