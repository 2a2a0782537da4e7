/*
 * Checks the factory preferences shipped in the bundle against a schema. Each list's records may
 * hold only their own fields, each of the stated kind, with the required ones present. Each switch
 * is a boolean with its factory value, and the top level holds nothing else. Other tests tie the
 * data to the bundle and to itself: templates and icons ship, enable-all switches match their
 * lists, placeholder paths are off, icons decode as square TIFFs, and commands are known and end
 * with the three service rows.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/resources/built_bundle.h"
#include "tests/support/temp_session.h"

namespace {

using menuvia::testing::builtApplication;
using menuvia::testing::factoryPreferences;
using platform::Value;

// How a record field is stored: flags are numbers or the strings "1" and "0".
enum class Kind { String, Number, Flag, Data };

// Flag accepts either way of storing a flag: any number such as 1 or 2, or exactly the strings "1"
// and "0"; "yes" fails.
bool hasKind(const Value& value, Kind kind) {
    switch (kind) {
        case Kind::String:
            return value.isString();
        case Kind::Number:
            return value.isNumber();
        case Kind::Flag:
            return value.isNumber() ||
                   (value.isString() && (*value.string() == "1" || *value.string() == "0"));
        case Kind::Data:
            return value.isData();
    }
    // Reached only for a value outside the four enumerators.
    return false;
}

// One allowed key of a record: its stored kind, and whether every record must have it.
struct Field {
    std::string name;
    Kind kind;
    bool required;
};

struct ListCase {
    std::string key;
    std::vector<Field> fields;
};

// gtest finds these PrintTo overloads when it names a parameter in failure output, so a case shows
// as its list key instead of raw bytes.
void PrintTo(const ListCase& value, std::ostream* out) {
    *out << value.key;
}

class FactoryList : public ::testing::TestWithParam<ListCase> {};

// A record fails for a field of the wrong kind, a missing required field, or any key outside its
// list's schema; a record that is not a dictionary stops the test.
TEST_P(FactoryList, RecordsCarryTheirFields) {
    const auto& list = factoryPreferences()[GetParam().key];
    ASSERT_TRUE(list.isArray()) << GetParam().key;
    ASSERT_GT(list.size(), 0u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& record = list.at(i);
        const auto* present = record.dictionary();
        ASSERT_NE(present, nullptr) << GetParam().key << "[" << i << "]";
        std::set<std::string> known;
        for (const auto& field : GetParam().fields) {
            known.insert(field.name);
            if (record.contains(field.name)) {
                EXPECT_TRUE(hasKind(record[field.name], field.kind))
                    << GetParam().key << "[" << i << "]." << field.name;
            } else {
                EXPECT_FALSE(field.required)
                    << GetParam().key << "[" << i << "] lacks " << field.name;
            }
        }
        // The known set is filled from the schema above, so this pass flags any extra keys in the
        // record.
        for (const auto& [name, value] : *present) {
            EXPECT_TRUE(known.contains(name)) << GetParam().key << "[" << i << "]." << name;
        }
    }
}

// Only arrOfCreateNewFile lets enable be a "1" or "0" string; the other lists need a number. Each
// instance is named by its key, so keys must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Lists, FactoryList,
                         ::testing::Values(ListCase{"arrOfCreateNewFile",
                                                    {{"enable", Kind::Flag, true},
                                                     {"displayName", Kind::String, true},
                                                     {"extension", Kind::String, true},
                                                     {"modified", Kind::Flag, false},
                                                     {"enableMainMenu", Kind::Flag, false}}},
                                           ListCase{"arrOfCopyFilesTo",
                                                    {{"enable", Kind::Number, true},
                                                     {"realPath", Kind::String, true},
                                                     {"displayName", Kind::String, true}}},
                                           ListCase{"arrOfCommonPath",
                                                    {{"enable", Kind::Number, true},
                                                     {"realPath", Kind::String, true},
                                                     {"displayName", Kind::String, true}}},
                                           ListCase{"arrOfCustomIcon",
                                                    {{"enable", Kind::Number, true},
                                                     {"icon", Kind::Data, true},
                                                     {"displayName", Kind::String, true},
                                                     {"modified", Kind::Flag, false}}},
                                           ListCase{"arrOfOthers",
                                                    {{"Action", Kind::String, true},
                                                     {"displayName", Kind::String, true},
                                                     {"enable", Kind::Number, true},
                                                     {"nameModified", Kind::Flag, false},
                                                     {"Note", Kind::String, false},
                                                     {"noteModified", Kind::Number, false}}}),
                         [](const auto& test) { return test.param.key; });

// The factory value of every switch the system reads (docs/default-preferences.md).
struct SwitchCase {
    std::string key;
    bool value;
};

void PrintTo(const SwitchCase& value, std::ostream* out) {
    *out << value.key;
}

class FactorySwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(FactorySwitch, HasItsFactoryValue) {
    const auto& value = factoryPreferences()[GetParam().key];
    // The value must be stored as a boolean, not as a number or string that could convert to one.
    ASSERT_TRUE(value.isBool()) << GetParam().key;
    EXPECT_EQ(value.boolValue(), GetParam().value) << GetParam().key;
}

// Shared by the switch test and the top-level key check, so adding an entry here also allows that
// key in the preferences.
const std::vector<SwitchCase>& factorySwitches() {
    static const std::vector<SwitchCase> switches = {
        // The fifteen switches mirrored into the app-group store.
        {"soundTipsOfNewFile", true},
        {"enableCopyFilesTo", true},
        {"enableCommonPath", true},
        {"enableMoveFilesTo", true},
        {"enableIconOfCreateNewFile", true},
        {"disableAutoNameOfCreateNewFile", false},
        {"enableAutoOpenAfterCreateNewFile", false},
        {"enableIconOfSendFilesTo", true},
        {"enableIconOfCommonPath", true},
        {"enableIconOfCustomIcon", true},
        {"enableIconOfOthers", true},
        {"deleteDirectlyRequiresConfirmation", true},
        {"enableOpenIniTerm2WithWindow", false},
        {"enableOpenInTerminalWithWindow", false},
        {"enableMenuviaContextMenu", true},
        // The enable-all check boxes of three lists.
        {"enableAllOfCreateNewFiles", true},
        {"enableAllOfCustomIcon", true},
        {"enableAllOfOthers", true},
        // Switches of the settings window that the code only reads.
        {"enableTextService", true},
        {"enableDirectDeleteFiles", false},
        {"enableHideWhenCutting", false},
        {"hiddenIconInStatusBar", false},
    };
    return switches;
}

INSTANTIATE_TEST_SUITE_P(Switches, FactorySwitch, ::testing::ValuesIn(factorySwitches()),
                         [](const auto& test) { return test.param.key; });

// The expected keys are the five lists plus every switch; the set comparison fails on extra keys
// and on missing ones alike.
TEST(FactoryPreferences, HoldsOnlyTheListsAndTheSwitches) {
    std::set<std::string> expected = {"arrOfCreateNewFile", "arrOfCopyFilesTo", "arrOfCommonPath",
                                      "arrOfCustomIcon", "arrOfOthers"};
    for (const auto& entry : factorySwitches()) {
        expected.insert(entry.key);
    }
    const auto* preferences = factoryPreferences().dictionary();
    ASSERT_NE(preferences, nullptr);
    std::set<std::string> actual;
    for (const auto& [key, value] : *preferences) {
        actual.insert(key);
    }
    EXPECT_EQ(actual, expected);
}

// Each enable-all key is true exactly when every record of its list is enabled.
TEST(FactoryPreferences, EnableAllKeysAgreeWithTheirLists) {
    // An empty list counts as all enabled, so its switch must then be true; the && stops reading
    // enable values after the first disabled record.
    const std::pair<const char*, const char*> pairs[] = {
        {"enableAllOfCreateNewFiles", "arrOfCreateNewFile"},
        {"enableAllOfCustomIcon", "arrOfCustomIcon"},
        {"enableAllOfOthers", "arrOfOthers"},
    };
    for (const auto& [allKey, listKey] : pairs) {
        const auto& list = factoryPreferences()[listKey];
        bool everyEnabled = true;
        for (std::size_t i = 0; i < list.size(); ++i) {
            everyEnabled = everyEnabled && list.at(i)["enable"].boolValue();
        }
        EXPECT_EQ(factoryPreferences()[allKey].boolValue(), everyEnabled) << allKey;
    }
}

TEST(FactoryCreateNewFile, EveryTemplateAndIconShips) {
    const auto bundle = builtApplication();
    const auto& list = factoryPreferences()["arrOfCreateNewFile"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto name = list.at(i)["displayName"].stringValue().value_or("");
        const auto extension = list.at(i)["extension"].stringValue().value_or("");
        EXPECT_EQ(extension.find('.'), std::string::npos) << extension;
        if (extension.empty()) {
            continue;  // a rule without template: the format is chosen in a save panel
        }
        EXPECT_TRUE(bundle.pathForResource(name, extension)) << name << "." << extension;
        EXPECT_TRUE(bundle.pathForResource(extension, "png")) << extension;
    }
}

TEST(FactoryCopyFilesTo, PlaceholderRowsAreOff) {
    const auto& list = factoryPreferences()["arrOfCopyFilesTo"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto path = list.at(i)["realPath"].stringValue().value_or("");
        // Rows holding the "Undefined" placeholder must be off; every other path must start at the
        // home folder or at the root.
        if (path == "Undefined") {
            EXPECT_FALSE(list.at(i)["enable"].boolValue()) << i;
        } else {
            EXPECT_TRUE(path.starts_with("~/") || path.starts_with("/")) << path;
        }
    }
}

TEST(FactoryCommonPath, EveryRecordIsEnabled) {
    const auto& list = factoryPreferences()["arrOfCommonPath"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list.at(i)["enable"], Value(1)) << i;
    }
}

// The icon of a custom-icon record is the TIFF form of an image.
TEST(FactoryCustomIcon, IconsAreTiffImages) {
    // Each icon's bytes are written to a file in a temporary session folder, because TIFFOpen
    // reads from a path.
    menuvia::testing::TempSession session;
    const auto& list = factoryPreferences()["arrOfCustomIcon"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto* data = list.at(i)["icon"].data();
        ASSERT_NE(data, nullptr);
        const auto file = session.root() / ("icon" + std::to_string(i) + ".tiff");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before TIFFOpen reads it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(data->data()),
                   static_cast<std::streamsize>(data->size()));
        TIFF* tiff = TIFFOpen(file.c_str(), "r");
        ASSERT_NE(tiff, nullptr) << i;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        // If a tag is missing, its size stays 0 and the width check below fails.
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        // One 32-bit RGBA value per pixel, as TIFFReadRGBAImage fills it; the count is computed in
        // size_t so the product does not wrap in 32 bits.
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
        // TIFFReadRGBAImage returns 1 only when every pixel decodes.
        EXPECT_EQ(TIFFReadRGBAImage(tiff, width, height, pixels.data(), 0), 1) << i;
        TIFFClose(tiff);
        EXPECT_GT(width, 0u);
        EXPECT_EQ(width, height);
    }
}

// The vocabulary of commands the menus know, besides the "Open in " rows.
const std::set<std::string>& knownActions() {
    // Any action starting with "Open in " also passes the test below, so rows of that form need no
    // entry here.
    static const std::set<std::string> actions = {"Cut",
                                                  "Copy Path",
                                                  "Add to common path",
                                                  "Nohidden All Files in Path",
                                                  "Hidden All Files in Path",
                                                  "Visible:Invisible Hidden Files",
                                                  "Screenshots by Glimpsa",
                                                  "Pin\u3001Annotation by Glimpsa",
                                                  "Convert to webp format image",
                                                  "Convert to jpg format image",
                                                  "Convert to png format image",
                                                  "Compressed to 7z By Crateon",
                                                  "Compressed to zip By Crateon",
                                                  "Decompress to the current folder By Crateon",
                                                  "Image to Icons for mac",
                                                  "Image to Icns for mac",
                                                  "Image to Icons for iOS",
                                                  "Nohidden Selected Files",
                                                  "Hidden Selected Files",
                                                  "Delete directly",
                                                  "Grant write permission to selected files",
                                                  "Send Shortcut to Desktop",
                                                  "Copy File(Folder) Name",
                                                  "Create Folder by File Name",
                                                  "AirDrop",
                                                  "File Information",
                                                  "Change to QR Code",
                                                  "Translate by Google",
                                                  "Translate by Baidu"};
    return actions;
}

TEST(FactoryOthers, ActionsAreKnownUniqueAndEndWithTheServices) {
    const auto& list = factoryPreferences()["arrOfOthers"];
    // At least three rows are needed, so last - 2 cannot wrap below zero.
    ASSERT_GE(list.size(), 3u);
    std::set<std::string> seen;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto action = list.at(i)["Action"].stringValue().value_or("");
        // insert reports false for an action already seen, which catches duplicates.
        EXPECT_TRUE(seen.insert(action).second) << action;
        EXPECT_TRUE(knownActions().contains(action) || action.starts_with("Open in ")) << action;
        EXPECT_EQ(list.at(i)["displayName"].stringValue(), action);
    }
    // The last three rows must be the QR code and the two translate services, in order; with 40
    // rows, these are rows 37, 38 and 39.
    const auto last = list.size() - 1;
    EXPECT_EQ(list.at(last - 2)["Action"], Value("Change to QR Code"));
    EXPECT_EQ(list.at(last - 1)["Action"], Value("Translate by Google"));
    EXPECT_EQ(list.at(last)["Action"], Value("Translate by Baidu"));
}

// Every command row has its menu icon among the resources, under the name the menus look up.
TEST(FactoryOthers, EveryCommandHasAnIcon) {
    const auto bundle = builtApplication();
    const auto& list = factoryPreferences()["arrOfOthers"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto icon = list.at(i)["Action"].stringValue().value_or("");
        // An action that names one of the two helper programs maps to that program's shared image:
        // the first by a match anywhere, the second by the suffix. Every other action is looked up
        // under its own name.
        if (icon.find("Glimpsa") != std::string::npos) {
            icon = "Glimpsa";
        } else if (icon.ends_with("By Crateon")) {
            icon = "CrateonLogo";
        }
        EXPECT_TRUE(bundle.pathForImageResource(icon)) << icon;
    }
}

}  // namespace
