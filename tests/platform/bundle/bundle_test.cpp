/*
 * Checks Bundle against folders laid out like application bundles. makeSampleBundle writes an
 * Info.plist, resources, localized folders and strings tables into the session, and each case
 * opens them with Bundle::atPath. It then asks for info values, resource and image paths,
 * localized strings and folder paths. A lookup that misses, or that tries to leave Resources, must
 * give nothing and log a line. The main bundle comes from MENUVIA_MAIN_BUNDLE when that is set,
 * otherwise from the folder of the running program.
 */
#include "platform/bundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/sim/bundle/bundle_state.h"
#include "tests/platform/bundle/bundle_fixture.h"

namespace {

using menuvia::testing::MainBundleOverride;
using menuvia::testing::makeBundle;
using menuvia::testing::writeFileAt;
using platform::Bundle;
using platform::Dictionary;
using platform::Value;

class BundleTest : public menuvia::testing::SessionTest {
  protected:
    // The sample holds six Info.plist keys, and resources at the top, in a subfolder, in en.lproj
    // and in Base.lproj. It also has a name with a colon, three strings tables of which one is
    // malformed, and a file in the session root outside Sample.app.
    std::filesystem::path makeSampleBundle() {
        auto folder = makeBundle(session_.root() / "Sample.app",
                                 Dictionary{{"CFBundleIdentifier", "cn.example.Sample"},
                                            {"CFBundleName", "Sample"},
                                            {"CFBundleDisplayName", "Sample Pro"},
                                            {"CFBundleShortVersionString", "2.5.1"},
                                            {"CFBundleExecutable", "Sample"},
                                            {"LSUIElement", true}});
        const auto resources = folder / "Contents" / "Resources";
        // The contents are placeholders: only the strings tables are ever read, and the other
        // cases compare paths alone.
        writeFileAt(resources, "Funk.aiff", "sound");
        writeFileAt(resources, "Notes", "no type");
        writeFileAt(resources, "Templates/Text Document.txt", "template");
        writeFileAt(resources, "en.lproj/Help.html", "english only");
        writeFileAt(resources, "Base.lproj/Main.nib", "base only");
        writeFileAt(resources, "menuIcon.png", "png");
        writeFileAt(resources, "Glimpsa.tiff", "tiff");
        writeFileAt(resources, "Visible:Invisible Hidden Files.png", "png");
        // The table mixes a comment, two plain entries and an escaped newline that must come back
        // as a real line break.
        writeFileAt(resources, "en.lproj/Localizable.strings",
                    "/* alerts */\n\"OK\" = \"Okay\";\n\"Warm reminder\" = \"Reminder\";\n"
                    "\"line\" = \"first\\nsecond\";\n");
        writeFileAt(resources, "en.lproj/Menus.strings", "\"Paste\" = \"Insert\";");
        // This table lacks the final semicolon, which makes it malformed.
        writeFileAt(resources, "en.lproj/Broken.strings", "\"Paste\" = \"Insert\"");
        writeFileAt(session_.root(), "outside.aiff", "outside the bundle");
        return folder;
    }
};

TEST_F(BundleTest, ReadsInfoPlistValues) {
    const auto bundle = Bundle::atPath(makeSampleBundle());
    ASSERT_TRUE(bundle.has_value());
    EXPECT_EQ(bundle->bundleIdentifier(), "cn.example.Sample");
    EXPECT_EQ(bundle->shortVersion(), "2.5.1");
    EXPECT_EQ(bundle->displayName(), "Sample Pro");
    EXPECT_EQ(bundle->infoValue("LSUIElement"), Value(true));
    EXPECT_TRUE(bundle->infoValue("NoSuchKey").isNull());
    // Six keys were written, so the dictionary holds exactly those and nothing more.
    EXPECT_EQ(bundle->infoDictionary().size(), 6u);
    // The path is Contents/MacOS joined with the CFBundleExecutable value.
    EXPECT_EQ(bundle->executablePath(), bundle->bundlePath() / "Contents/MacOS/Sample");
}

TEST_F(BundleTest, DisplayNameFallsBackToBundleName) {
    const auto bundle = Bundle::atPath(
        makeBundle(session_.root() / "Plain.app", Dictionary{{"CFBundleName", "Plain"}}));
    ASSERT_TRUE(bundle.has_value());
    // With no display-name key, displayName falls back to CFBundleName, a missing identifier reads
    // as empty, and a missing executable key gives no path.
    EXPECT_EQ(bundle->displayName(), "Plain");
    EXPECT_EQ(bundle->bundleIdentifier(), "");
    EXPECT_FALSE(bundle->executablePath().has_value());
}

TEST_F(BundleTest, FolderWithoutInfoPlistIsAnEmptyBundle) {
    const auto folder = session_.root() / "Bare.app";
    std::filesystem::create_directories(folder / "Contents");
    // A folder without Info.plist still opens as a bundle, with an empty dictionary, and the
    // missing file is logged.
    platform::log::Capture capture;
    const auto bundle = Bundle::atPath(folder);
    ASSERT_TRUE(bundle.has_value());
    EXPECT_TRUE(bundle->infoDictionary().isDictionary());
    EXPECT_EQ(bundle->infoDictionary().size(), 0u);
    EXPECT_TRUE(capture.contains("has no Info.plist"));
}

TEST_F(BundleTest, InfoPlistThatIsNotAPropertyListGivesNothing) {
    const auto folder = session_.root() / "Garbled.app";
    // The XML is cut off, so the bundle opens but reads as if it had no keys.
    writeFileAt(folder, "Contents/Info.plist", "<plist><dict><key>x</key>");
    const auto bundle = Bundle::atPath(folder);
    ASSERT_TRUE(bundle.has_value());
    EXPECT_EQ(bundle->infoDictionary().size(), 0u);
    EXPECT_EQ(bundle->bundleIdentifier(), "");
}

TEST_F(BundleTest, ExecutableNameCannotLeaveTheMacOSFolder) {
    // An executable name with parent steps would point outside Contents/MacOS, so no path is given
    // at all.
    const auto bundle = Bundle::atPath(makeBundle(
        session_.root() / "Sly.app", Dictionary{{"CFBundleExecutable", "../../../bin/sh"}}));
    ASSERT_TRUE(bundle.has_value());
    EXPECT_FALSE(bundle->executablePath().has_value());
}

TEST_F(BundleTest, NoBundleWhereThereIsNoFolder) {
    // A missing path, a regular file and an empty path each give no bundle.
    EXPECT_FALSE(Bundle::atPath(session_.root() / "Missing.app").has_value());
    EXPECT_FALSE(Bundle::atPath(session_.writeFile("file.app", "x")).has_value());
    EXPECT_FALSE(Bundle::atPath("").has_value());
}

TEST_F(BundleTest, FindsResourcesByNameAndType) {
    const auto bundle = Bundle::atPath(makeSampleBundle());
    ASSERT_TRUE(bundle.has_value());
    const auto resources = bundle->resourcePath();
    struct Lookup {
        std::string name, type, subfolder;
        std::filesystem::path expected;
    };
    // A type may be passed on its own or inside the name, and an empty type also matches a file
    // with no extension. Files in en.lproj or Base.lproj are found without naming those folders,
    // and a colon is an ordinary character.
    const Lookup lookups[] = {
        {"Funk", "aiff", "", resources / "Funk.aiff"},
        {"Funk.aiff", "", "", resources / "Funk.aiff"},
        {"Notes", "", "", resources / "Notes"},
        {"Text Document", "txt", "Templates", resources / "Templates/Text Document.txt"},
        {"Help", "html", "", resources / "en.lproj/Help.html"},
        {"Main", "nib", "", resources / "Base.lproj/Main.nib"},
        {"Visible:Invisible Hidden Files", "png", "",
         resources / "Visible:Invisible Hidden Files.png"},
    };
    for (const auto& lookup : lookups) {
        EXPECT_EQ(bundle->pathForResource(lookup.name, lookup.type, lookup.subfolder),
                  lookup.expected)
            << lookup.name << "." << lookup.type;
    }
}

TEST_F(BundleTest, MissingOrEscapingResourceGivesNothingAndALogLine) {
    const auto bundle = Bundle::atPath(makeSampleBundle());
    ASSERT_TRUE(bundle.has_value());
    struct Lookup {
        std::string name, type, subfolder, logged;
    };
    // The first two are plain misses, logged as "has no resource". Parent steps in the name or the
    // subfolder, an absolute path and an empty name are all refused instead.
    const Lookup lookups[] = {
        {"Volume Mount", "aiff", "", "has no resource"},
        {"Funk", "wav", "", "has no resource"},
        {"../../outside", "aiff", "", "refused"},
        {"outside", "aiff", "../..", "refused"},
        {"/etc/passwd", "", "", "refused"},
        {"", "aiff", "", "refused"},
    };
    for (const auto& lookup : lookups) {
        platform::log::Capture capture;
        EXPECT_FALSE(bundle->pathForResource(lookup.name, lookup.type, lookup.subfolder))
            << lookup.name;
        EXPECT_TRUE(capture.contains(lookup.logged)) << lookup.name;
    }
}

TEST_F(BundleTest, FindsNamedImagesOfEveryImageType) {
    const auto bundle = Bundle::atPath(makeSampleBundle());
    ASSERT_TRUE(bundle.has_value());
    const auto resources = bundle->resourcePath();
    // A bare name is tried against image extensions, so png and tiff files are both found. A name
    // that already carries its extension is taken as it is.
    EXPECT_EQ(bundle->pathForImageResource("menuIcon"), resources / "menuIcon.png");
    EXPECT_EQ(bundle->pathForImageResource("Glimpsa"), resources / "Glimpsa.tiff");
    EXPECT_EQ(bundle->pathForImageResource("menuIcon.png"), resources / "menuIcon.png");
    EXPECT_EQ(bundle->pathForImageResource("Visible:Invisible Hidden Files"),
              resources / "Visible:Invisible Hidden Files.png");
    // Funk.aiff exists, but a sound is not an image, so the name finds nothing.
    EXPECT_FALSE(bundle->pathForImageResource("Funk").has_value());  // a sound, not an image
    EXPECT_FALSE(bundle->pathForImageResource("CrateonLogo").has_value());
    EXPECT_FALSE(bundle->pathForImageResource("../outside").has_value());
}

TEST_F(BundleTest, ImageNamesAreLookedUpAsTheFilesTheyName) {
    const auto bundle = Bundle::atPath(makeSampleBundle());
    ASSERT_TRUE(bundle.has_value());
    const auto resources = bundle->resourcePath();
    writeFileAt(resources, "en.lproj/Flag.gif", "gif");
    writeFileAt(resources, "Templates/Inner.png", "png");
    writeFileAt(resources, "..png", "png");
    struct Lookup {
        const char* name;
        std::optional<std::filesystem::path> found;
    };
    // The extension in the name is matched with its case as written. "." finds "..png" because the
    // name plus ".png" is that file, and a path inside the name reaches a subfolder.
    const Lookup lookups[] = {
        {"Flag", resources / "en.lproj/Flag.gif"},
        {"Flag.GIF", std::nullopt},  // the extension is matched, the file is not there
        {"Templates/Inner", resources / "Templates/Inner.png"},
        {".", resources / "..png"},
        {"..", std::nullopt},
        {"", std::nullopt},
        {"menuIcon.png.png", std::nullopt},
        {"Glimpsa.tiff", resources / "Glimpsa.tiff"},
    };
    for (const auto& lookup : lookups) {
        EXPECT_EQ(bundle->pathForImageResource(lookup.name), lookup.found) << lookup.name;
    }
}

// Menus ask for the same names at every pop-up: the second answer is the first, and every miss
// is logged, the second as the first.
TEST_F(BundleTest, AnImageAskedForAgainGetsTheSameAnswerAndMissesAreLoggedEachTime) {
    const auto bundle = Bundle::atPath(makeSampleBundle());
    ASSERT_TRUE(bundle.has_value());
    const auto resources = bundle->resourcePath();
    // The second round must give the same paths and log the same two misses again, so no
    // remembered answer may swallow the log line for a miss.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        platform::log::Capture capture;
        EXPECT_EQ(bundle->pathForImageResource("menuIcon"), resources / "menuIcon.png");
        // A second Bundle opened on the same folder, two parents up from Resources, must find the
        // same image.
        EXPECT_EQ(
            Bundle::atPath(resources.parent_path().parent_path())->pathForImageResource("Glimpsa"),
            resources / "Glimpsa.tiff");
        EXPECT_FALSE(bundle->pathForImageResource("Funk").has_value());
        EXPECT_FALSE(bundle->pathForImageResource("CrateonLogo").has_value());
        // Only the two misses are logged, each once per round and in the exact wording shown; the
        // two hits add no lines.
        EXPECT_EQ(
            capture.lines(),
            (std::vector<std::string>{
                "bundle " + bundle->bundlePath().string() + " has no image named Funk",
                "bundle " + bundle->bundlePath().string() + " has no image named CrateonLogo"}));
    }
}

TEST_F(BundleTest, ALinkedResourceIsFoundOnlyWhenItLeadsSomewhere) {
    const auto bundle = Bundle::atPath(makeSampleBundle());
    ASSERT_TRUE(bundle.has_value());
    const auto resources = bundle->resourcePath();
    // One link leads to an existing image, one to a file that does not exist, and one in en.lproj
    // leads to a sound at the top of Resources.
    std::filesystem::create_symlink(resources / "menuIcon.png", resources / "Linked.png");
    std::filesystem::create_symlink(resources / "missing.png", resources / "Dangling.png");
    std::filesystem::create_symlink(resources / "Funk.aiff", resources / "en.lproj/Tock.aiff");
    EXPECT_EQ(bundle->pathForImageResource("Linked"), resources / "Linked.png");
    // A link that leads nowhere counts as missing; the paths returned for found links are the
    // links themselves, not their targets.
    EXPECT_FALSE(bundle->pathForImageResource("Dangling").has_value());
    EXPECT_EQ(bundle->pathForResource("Tock", "aiff"), resources / "en.lproj/Tock.aiff");
    // A folder is found as a resource with an empty type, and a subfolder written as "./Templates"
    // stays that way in the returned path.
    EXPECT_EQ(bundle->pathForResource("Templates", ""), resources / "Templates");
    EXPECT_EQ(bundle->pathForResource("Text Document.txt", "", "./Templates"),
              resources / "./Templates/Text Document.txt");
}

TEST_F(BundleTest, LocalizedStringsComeFromTheTableOrTheKey) {
    const auto bundle = Bundle::atPath(makeSampleBundle());
    ASSERT_TRUE(bundle.has_value());
    EXPECT_EQ(bundle->localizedString("OK"), "Okay");
    EXPECT_EQ(bundle->localizedString("Warm reminder"), "Reminder");
    EXPECT_EQ(bundle->localizedString("line"), "first\nsecond");
    // A key with no entry comes back as itself, unless a fallback is given. An entry that is found
    // wins over the fallback. A table name restricts the lookup to that table, and a missing table
    // gives the key.
    EXPECT_EQ(bundle->localizedString("Not translated"), "Not translated");
    EXPECT_EQ(bundle->localizedString("Not translated", "fallback"), "fallback");
    EXPECT_EQ(bundle->localizedString("OK", "fallback"), "Okay");
    EXPECT_EQ(bundle->localizedString("Paste", "", "Menus"), "Insert");
    EXPECT_EQ(bundle->localizedString("OK", "", "Menus"), "OK");
    EXPECT_EQ(bundle->localizedString("OK", "", "NoSuchTable"), "OK");
}

TEST_F(BundleTest, MalformedTableIsReportedAndItsKeysStandForThemselves) {
    const auto bundle = Bundle::atPath(makeSampleBundle());
    ASSERT_TRUE(bundle.has_value());
    platform::log::Capture capture;
    // A malformed table yields the key itself and logs that the file is malformed.
    EXPECT_EQ(bundle->localizedString("Paste", "", "Broken"), "Paste");
    EXPECT_TRUE(capture.contains("Broken.strings is malformed"));
}

TEST_F(BundleTest, FolderPathsFollowTheBundleLayout) {
    const auto folder = makeSampleBundle();
    // A trailing separator on the folder does not show up in bundlePath.
    const auto bundle = Bundle::atPath(folder / "");
    ASSERT_TRUE(bundle.has_value());
    EXPECT_EQ(bundle->bundlePath(), folder);
    EXPECT_EQ(bundle->resourcePath(), folder / "Contents/Resources");
    // The PlugIns path is given even though the sample never made that folder.
    EXPECT_EQ(bundle->builtInPlugInsPath(), folder / "Contents/PlugIns");
}

TEST_F(BundleTest, MainBundleCanBeChosenByTheEnvironment) {
    const auto folder = makeSampleBundle();
    // MainBundleOverride sets MENUVIA_MAIN_BUNDLE for its lifetime, and both Bundle::main and the
    // free localizedString follow it.
    MainBundleOverride chosen(folder);
    EXPECT_EQ(Bundle::main().bundlePath(), folder);
    EXPECT_EQ(Bundle::main().bundleIdentifier(), "cn.example.Sample");
    EXPECT_EQ(platform::localizedString("OK"), "Okay");
}

TEST_F(BundleTest, MainBundleFollowsEveryChangeOfTheEnvironment) {
    const auto first = makeSampleBundle();
    const auto second =
        makeBundle(session_.root() / "Second.app",
                   platform::Dictionary{{"CFBundleIdentifier", "cn.example.Second"}});
    // Switching to the second bundle and back again must each time give the bundle currently set,
    // so Bundle::main must not keep an answer from an earlier setting.
    for (const auto& folder : {first, second, first}) {
        MainBundleOverride chosen(folder);
        EXPECT_EQ(Bundle::main().bundlePath(), folder);
        EXPECT_EQ(Bundle::main().bundleIdentifier(),
                  folder == first ? "cn.example.Sample" : "cn.example.Second");
    }
}

TEST(MainBundle, ProgramOutsideABundleIsItsOwnFolder) {
    ::unsetenv("MENUVIA_MAIN_BUNDLE");
    const auto program = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(Bundle::main().bundlePath(), program.parent_path());
    EXPECT_EQ(platform::localizedString("Warm reminder"), "Warm reminder");
}

TEST(MainBundle, BundleOfAProgramFollowsTheLayout) {
    struct Case {
        std::filesystem::path program, bundle;
    };
    // A program in Contents/MacOS belongs to the folder two levels above it, and for a nested
    // bundle that is the innermost one. Any other program is its own folder, even one in a MacOS
    // folder that is not inside Contents, or one in Contents without MacOS.
    const Case cases[] = {
        {"/opt/Menuvia/MenuviaPro.app/Contents/MacOS/MenuviaPro", "/opt/Menuvia/MenuviaPro.app"},
        {"/a/X.app/Contents/PlugIns/S.service/Contents/MacOS/S",
         "/a/X.app/Contents/PlugIns/S.service"},
        {"/build/tests/test_bundle", "/build/tests"},
        {"/build/MacOS/tool", "/build/MacOS"},
        {"/build/Contents/bin/tool", "/build/Contents/bin"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::sim::bundleFolderOfExecutable(c.program), c.bundle) << c.program;
    }
}

}  // namespace
