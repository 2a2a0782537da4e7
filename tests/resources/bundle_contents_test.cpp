/*
 * Inspects the assembled bundles as files: the info entries of the application and the service,
 * two plug-in names that resolve to one service, and the resources. Sounds are decoded with
 * libsndfile, images are checked by their signature, the tool script is checked for its handler,
 * and the English string table is parsed and checked against every factory title.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>
#include <set>
#include <string>

#include "platform/sim/bundle/strings_table.h"
#include "tests/resources/built_bundle.h"
#include "tests/support/temp_session.h"

namespace {

using menuvia::testing::builtApplication;
using menuvia::testing::builtService;
using menuvia::testing::factoryPreferences;
using platform::Value;

constexpr const char* kAppGroup = "Q7RX2MZP9K.group.cn.orvane.Menuvia";

TEST(ApplicationInfo, NamesTheProgramAndItsSandbox) {
    const auto app = builtApplication();
    EXPECT_EQ(app.bundleIdentifier(), "cn.orvane.MenuviaPro");
    EXPECT_EQ(app.infoValue("CFBundleExecutable"), Value("MenuviaPro"));
    EXPECT_EQ(app.infoValue("CFBundleName"), Value("MenuviaPro"));
    EXPECT_EQ(app.displayName(), "Menuvia Pro");
    // The version only has to be non-empty here; ServiceInfo requires the service's version to
    // match it.
    EXPECT_FALSE(app.shortVersion().empty());
    EXPECT_EQ(app.executablePath(), app.bundlePath() / "Contents/MacOS/MenuviaPro");
    EXPECT_EQ(app.infoValue("AppSandbox"), Value(true));
    const auto& groups = app.infoValue("AppGroups");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups.at(0), Value(kAppGroup));
}

TEST(ServiceInfo, NamesTheProgramAndItsServicePorts) {
    const auto service = builtService();
    EXPECT_EQ(service.bundleIdentifier(), "cn.orvane.MenuviaPro.MenuviaService");
    EXPECT_EQ(service.executablePath(), service.bundlePath() / "Contents/MacOS/MenuviaService");
    // Each NSServices entry adds its port name to a set, with "" when the name is missing, so
    // repeats collapse and the set must equal exactly the three listed ports.
    EXPECT_FALSE(service.infoValue("AppSandbox").boolValue());
    EXPECT_EQ(service.shortVersion(), builtApplication().shortVersion());
    std::set<std::string> ports;
    const auto& services = service.infoValue("NSServices");
    for (std::size_t i = 0; i < services.size(); ++i) {
        ports.insert(services.at(i)["NSPortName"].stringValue().value_or(""));
        EXPECT_TRUE(services.at(i)["NSMessage"].isString());
    }
    EXPECT_EQ(ports,
              (std::set<std::string>{"TranslatebyBaidu", "TranslatebyGoogle", "ChangeToQRCode"}));
}

TEST(PlugIns, BothServiceNamesLeadToTheOneProgram) {
    const auto plugIns = builtApplication().builtInPlugInsPath();
    const auto first = plugIns / "MenuviaService.service";
    const auto second = plugIns / "MenuviaService Pro.service";
    // equivalent holds when both paths name the same file, as when one is a link to the other; the
    // executables are compared after resolving links.
    EXPECT_TRUE(std::filesystem::equivalent(first, second));
    const auto viaSecond = platform::Bundle::atPath(second);
    ASSERT_TRUE(viaSecond.has_value());
    EXPECT_EQ(viaSecond->bundleIdentifier(), builtService().bundleIdentifier());
    EXPECT_EQ(std::filesystem::weakly_canonical(*viaSecond->executablePath()),
              std::filesystem::weakly_canonical(*builtService().executablePath()));
}

TEST(Sounds, AreReadableAiffFiles) {
    const auto app = builtApplication();
    for (const char* name : {"Volume Mount", "Funk", "empty trash"}) {
        const auto path = app.pathForResource(name, "aiff");
        ASSERT_TRUE(path.has_value()) << name;
        // Zeroed because sf_open in read mode fills info; sf_strerror(nullptr) reports why the
        // last open failed.
        SF_INFO info{};
        SNDFILE* file = sf_open(path->c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << name << ": " << sf_strerror(nullptr);
        // The mask keeps the container type and drops the sample-encoding bits.
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_AIFF) << name;
        EXPECT_GT(info.frames, 0) << name;
        EXPECT_GT(info.samplerate, 0) << name;
        sf_close(file);
    }
}

bool isPng(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char signature[8] = {};
    // A file shorter than eight bytes fails the stream check before the signature is compared.
    in.read(signature, sizeof signature);
    return in && std::string(signature, 8) == "\x89PNG\r\n\x1A\n";
}

// The images the settings window copies into the template folders and the menus look up.
TEST(Images, EveryCopiedAndNamedImageIsAPng) {
    const std::vector<std::string> names = {
        // Templates/FunctionIcon
        "createNewFile", "copyFilesTo", "moveFilesTo", "commonPath", "customIcon",
        // Templates/OthersMenuItemIcon
        "File Information", "Send Shortcut to Desktop", "Copy File(Folder) Name",
        "Create Folder by File Name", "AirDrop", "Hidden Selected Files",
        "Hidden All Files in Path", "Nohidden Selected Files", "Visible:Invisible Hidden Files",
        "Nohidden All Files in Path", "Grant write permission to selected files", "Open in iTerm2",
        "Delete directly", "Open in Terminal", "Paste", "Copy Path", "Cut",
        "Image to Icons for mac", "Image to Icns for mac", "Image to Icons for iOS",
        "Open in VSCode", "Open in IDEA", "Open in Sublime Text", "Open in Sublime Merge",
        "Open in Warp", "Open in Fleet", "Open in MarkText", "Open in Obsidian", "Open in Tabby",
        "Open in Visual Studio", "Finder", "Open in Emacs", "Open in CLion", "Open in CotEditor",
        "Open in HBuilderX", "Open in Hyper", "Open in PhpStorm", "Open in PyCharm",
        "Open in Typora", "Open in WebStorm", "Add to common path", "Convert to jpg format image",
        "Convert to png format image", "Convert to webp format image", "Open in Android Studio",
        "Open in AppCode", "Open in DataGrip", "Open in GoLand", "Open in Rider",
        "Open in RubyMine",
        // Named images
        "menuIcon", "ApplicationIcon", "Glimpsa", "CrateonLogo"};
    const auto app = builtApplication();
    for (const auto& name : names) {
        // A missing name fails fatally and ends the test at that name.
        const auto path = app.pathForResource(name, "png");
        ASSERT_TRUE(path.has_value()) << name;
        EXPECT_TRUE(isPng(*path)) << name;
    }
}

TEST(ToolScript, DefinesTheShellHandler) {
    const auto path = builtApplication().pathForResource("Tool", "scpt");
    ASSERT_TRUE(path.has_value());
    // Only the presence of the handler's definition text is checked, not that the script compiles.
    EXPECT_NE(menuvia::testing::readFile(*path).find("on doShellScript("), std::string::npos);
}

TEST(StringTable, ParsesAndTranslatesEveryFactoryTitle) {
    const auto app = builtApplication();
    const auto path = app.pathForResource("Localizable", "strings");
    ASSERT_TRUE(path.has_value());
    // The table must sit in the en.lproj folder; each title in the three factory lists must be a
    // key, and every value must be non-empty.
    EXPECT_EQ(path->parent_path().filename(), "en.lproj");
    std::string failure;
    const auto table = platform::sim::parseStringTable(menuvia::testing::readFile(*path), failure);
    ASSERT_TRUE(table.has_value()) << failure;
    for (const char* list : {"arrOfCreateNewFile", "arrOfCustomIcon", "arrOfOthers"}) {
        const auto& records = factoryPreferences()[list];
        for (std::size_t i = 0; i < records.size(); ++i) {
            const auto title = records.at(i)["displayName"].stringValue().value_or("");
            EXPECT_TRUE(table->contains(title)) << list << ": " << title;
        }
    }
    for (const auto& [key, value] : *table) {
        EXPECT_FALSE(value.empty()) << key;
    }
    // The access message keeps its placeholder and its line breaks.
    const std::string access =
        "\n1. %@ does not have permission to read and write this folder. please click "
        "\"Authorization\". \n2. It is recommended that the authority root directory, no "
        "authorization needed in the future.\n";
    // The lookup must give back the exact text, and the table must hold it as a key, so the
    // placeholder and the line breaks survive parsing.
    EXPECT_EQ(app.localizedString(access), access);
    EXPECT_TRUE(table->contains(access));
}

}  // namespace
