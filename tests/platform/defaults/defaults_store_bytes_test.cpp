// A store's values are read from its file when first asked for. Whatever was or was not read, a
// reader sees exactly what the file holds, and a change writes exactly the file a whole reading
// would have written.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/defaults.h"
#include "platform/value.h"
#include "tests/platform/defaults/preferences_file.h"
#include "tests/support/temp_session.h"

namespace {

using menuvia::testing::preferencesFile;
using menuvia::testing::readFile;
using menuvia::testing::SessionTest;
using platform::Array;
using platform::Data;
using platform::Date;
using platform::Defaults;
using platform::Dictionary;
using platform::PropertyListFormat;
using platform::Value;

namespace fs = std::filesystem;

// 300 records whose enable is the string "1" when i is a multiple of 3, and otherwise the integer
// i % 2 (i=3 gives "1", i=4 gives 0, i=5 gives 1). Their names hold quotes, ampersands and angle
// brackets that XML must escape. A string of the wrong kind ends the list, and the other keys
// cover one value of each property-list kind.
Dictionary storedValues() {
    Array records;
    for (int i = 0; i < 300; ++i) {
        records.push_back(Dictionary{{"enable", i % 3 == 0 ? Value("1") : Value(i % 2)},
                                     {"displayName", "Place \"" + std::to_string(i) + "\" & <co>"},
                                     {"realPath", "~/Place " + std::to_string(i)}});
    }
    records.push_back("a record of the wrong kind");
    return Dictionary{{"arrOfCommonPath", records},
                      {"flag", true},
                      {"count", -7},
                      {"ratio", 0.1},
                      {"when", Date{1700000000}},
                      {"bytes", Data{0, 1, 2, 0xff}},
                      {"text", "Grüße\nline & <tag>"},
                      {"empty", Dictionary{}},
                      {"nested", Dictionary{{"inner", Array{1, "two", Array{}}}}}};
}

// The XML bytes as a string; this is what a write is expected to leave on disk.
std::string serialized(const Dictionary& values) {
    const Data bytes = platform::serializePropertyList(Value(values), PropertyListFormat::Xml);
    return std::string(bytes.begin(), bytes.end());
}

class DefaultsStoreBytes : public SessionTest {
  protected:
    fs::path path_ = preferencesFile("test.store.bytes");

    // The file as another writer leaves it, then a store that has read nothing of it yet.
    Defaults& storeOver(const std::string& contents) {
        fs::create_directories(path_.parent_path());
        session_.writeFile(fs::relative(path_, session_.home()), contents);
        Defaults& store = Defaults::suite("test.store.bytes");
        // synchronize makes the store take up these bytes before any value is asked for.
        store.synchronize();
        return store;
    }

    // Changes one key, the value under it read first or not, and checks the file.
    void expectWritten(const char* form, const std::string& contents, const char* key,
                       const Value& value, bool readFirst) {
        Defaults& store = storeOver(contents);
        if (readFirst) {
            // With readFirst, the key's value is parsed before the change. Without it, the change
            // lands on a key the store has not read.
            EXPECT_EQ(store.object(key).type(), store.typeOf(key)) << form;
        }
        store.set(key, value);
        // The expected file is the full dictionary with the one change applied, where a null value
        // means removal.
        Dictionary expected = storedValues();
        if (value.isNull()) {
            expected.erase(key);
        } else {
            expected[key] = value;
        }
        // Both the bytes on disk and the snapshot must match, in every form, with and without the
        // earlier read.
        EXPECT_EQ(readFile(path_), serialized(expected));
        EXPECT_EQ(store.snapshot(), expected);
    }
};

// The stored forms: as this platform writes it, in binary, and as XML with its keys out of the
// writer's order.
std::vector<std::pair<const char*, std::string>> storedForms() {
    const Dictionary values = storedValues();
    const Data binary = platform::serializePropertyList(Value(values), PropertyListFormat::Binary);
    const std::string inOrder = serialized(values);
    // Keeps the header up to and including the opening dict line; 7 is the length of "<dict>\n".
    std::string unordered = inOrder.substr(0, inOrder.find("<dict>\n") + 7);
    // Each entry is serialized on its own, and its lines from the first tab-indented key up to the
    // closing dict are appended in reverse map order. The result holds the same values with their
    // keys reversed.
    for (auto entry = values.rbegin(); entry != values.rend(); ++entry) {
        const std::string one = serialized(Dictionary{{entry->first, entry->second}});
        const auto from = one.find("\t<key>");
        unordered += one.substr(from, one.rfind("</dict>") - from);
    }
    unordered += "</dict>\n</plist>\n";
    return {{"written", inOrder},
            {"binary", std::string(binary.begin(), binary.end())},
            {"unordered", unordered}};
}

TEST_F(DefaultsStoreBytes, EveryReaderSeesWhatTheFileHolds) {
    const Dictionary values = storedValues();
    for (const auto& [form, contents] : storedForms()) {
        SCOPED_TRACE(form);
        Defaults& store = storeOver(contents);
        EXPECT_TRUE(store.contains("arrOfCommonPath"));
        EXPECT_FALSE(store.contains("absent"));
        for (const auto& [key, value] : values) {
            EXPECT_EQ(store.typeOf(key), value.type()) << key;
        }
        EXPECT_EQ(store.typeOf("absent"), Value::Type::Null);
        EXPECT_EQ(store.object("nested"), values.at("nested"));
        EXPECT_EQ(store.array("arrOfCommonPath"), *values.at("arrOfCommonPath").array());
        // Presence, kind, whole values and the snapshot must agree with the source whichever form
        // the file uses.
        EXPECT_EQ(store.snapshot(), values);
    }
}

TEST_F(DefaultsStoreBytes, AChangeWritesWhatAWholeReadingWouldHaveWritten) {
    struct Change {
        const char* name;
        const char* key;
        Value value;
    };
    const std::vector<Change> changes{
        {"a switch", "flag", false},
        {"a new key", "added", "new"},
        {"the list", "arrOfCommonPath", Array{Dictionary{{"enable", 1}}}},
        {"a removal", "text", Value()},
    };
    for (const auto& [form, contents] : storedForms()) {
        for (const auto& change : changes) {
            // 3 forms × 4 changes × read first or not gives 24 runs, each over a freshly written
            // file.
            for (const bool readFirst : {false, true}) {
                SCOPED_TRACE(std::string(form) + ", " + change.name + (readFirst ? ", read" : ""));
                expectWritten(form, contents, change.key, change.value, readFirst);
            }
        }
    }
}

TEST_F(DefaultsStoreBytes, AddingOnlyWhatIsMissing) {
    for (const auto& [form, contents] : storedForms()) {
        SCOPED_TRACE(form);
        Defaults& store = storeOver(contents);
        // Nothing missing: the file stays as it is.
        EXPECT_TRUE(store.addMissing(Dictionary{{"flag", false}, {"count", 1}}).empty());
        EXPECT_EQ(readFile(path_), contents);
        // flag keeps its stored true and only fresh is added; the file is then written in the XML
        // form.
        const auto added = store.addMissing(Dictionary{{"flag", false}, {"fresh", 1}});
        EXPECT_EQ(added, std::vector<std::string>{"fresh"});
        Dictionary expected = storedValues();
        expected["fresh"] = 1;
        EXPECT_EQ(readFile(path_), serialized(expected));
    }
}

// A value not yet read when another writer replaces the file is read from the new file.
TEST_F(DefaultsStoreBytes, AValueNotYetReadComesFromTheFileAsItIsNow) {
    const auto forms = storedForms();
    Defaults& store = storeOver(forms.front().second);
    // The key is only checked for before the file is replaced. Its value and the whole snapshot
    // must then come from the new file.
    ASSERT_TRUE(store.contains("nested"));
    Dictionary replaced = storedValues();
    replaced["nested"] = "replaced";
    ASSERT_TRUE(platform::writePropertyListFile(path_, Value(replaced), PropertyListFormat::Xml));
    EXPECT_EQ(store.object("nested"), Value("replaced"));
    EXPECT_EQ(store.snapshot(), replaced);
}

}  // namespace
