/*
 * Gives each UtilTest a main bundle of its own, written under the session root, and points
 * MENUVIA_MAIN_BUNDLE at it for the duration of the test. It also installs a manual clock. The
 * destructor restores or removes the variable and clears the clock, so the process environment is
 * left as it was found. TearDown fails the test when the scripted user still expects prompts or
 * got unexpected ones.
 */
#include "tests/app/support/util_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>

#include "platform/desktop.h"
#include "platform/image.h"

namespace menuvia::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMainBundleVariable = "MENUVIA_MAIN_BUNDLE";

// Translations unlike their keys, so the tests see every text that went through the table.
constexpr const char* kStrings = R"("Downloads" = "Heruntergeladen";
"Pictures" = "Bilder";
"Music" = "Musik";
"Movies" = "Filme";
"Desktop" = "Schreibtisch";
"Documents" = "Dokumente";
"Undefined" = "Nicht festgelegt";
"bytes" = "Byte";
"Zero bytes" = "Null Byte";
" seconds " = " Sekunden ";
" minutes " = " Minuten ";
" hours " = " Stunden ";
"Open in " = "Öffnen in ";
"Warm reminder" = "Hinweis";
"OK" = "Gut";
"A message to translate" = "Eine übersetzte Nachricht";
"File(s) with the same name exists." = "Gleichnamige Dateien vorhanden.";
"A temporary folder will be created for you and opened." = "Ein Ordner wird angelegt.";
)";

constexpr const char* kInfo = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>cn.orvane.MenuviaPro.tests</string>
<key>CFBundleExecutable</key><string>MenuviaPro</string>
</dict></plist>
)";

// Parent folders are created first so deep paths work in a fresh session; the binary stream writes
// PNG bytes unchanged.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

fs::path makeMainBundle(const fs::path& root) {
    const fs::path contents = root / "Menuvia Tests.app" / "Contents";
    writeText(contents / "Info.plist", kInfo);
    writeText(contents / "Resources" / "en.lproj" / "Localizable.strings", kStrings);
    // The badge comes from pngBytes, so it is a real, decodable image.
    writeText(contents / "Resources" / "appBadge.png", pngBytes());
    return root / "Menuvia Tests.app";
}

}  // namespace

UtilTest::UtilTest() {
    if (const char* current = std::getenv(kMainBundleVariable)) {
        savedMainBundle_ = current;
    }
    ::setenv(kMainBundleVariable, makeMainBundle(session_.root()).c_str(), 1);
    platform::setClock(clock_);
}

UtilTest::~UtilTest() {
    // Clearing the clock keeps later code from running against this fixture's manual clock after
    // it is gone.
    platform::setClock(nullptr);
    if (savedMainBundle_) {
        ::setenv(kMainBundleVariable, savedMainBundle_->c_str(), 1);
    } else {
        ::unsetenv(kMainBundleVariable);
    }
}

std::string UtilTest::writeFile(const std::string& relativeToHome,
                                const std::string& contents) const {
    return session_.writeFile(relativeToHome, contents).string();
}

std::string UtilTest::makeFolder(const std::string& relativeToHome) const {
    const fs::path folder = session_.home() / relativeToHome;
    fs::create_directories(folder);
    return folder.string();
}

std::string UtilTest::installApplication(const std::string& name,
                                         const std::string& bundleIdentifier) const {
    // The Info.plist carries the given identifier so that lookups by identifier find the bundle.
    // The executable is a shell-script stub with owner read, write and execute permission.
    const fs::path bundle = platform::desktop::sessionApplicationsFolder() / (name + ".app");
    writeText(bundle / "Contents" / "Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>CFBundleIdentifier</key><string>" +
                  bundleIdentifier +
                  "</string><key>CFBundleExecutable</key><string>program</string>"
                  "</dict></plist>\n");
    const fs::path program = bundle / "Contents" / "MacOS" / "program";
    writeText(program, "#!/bin/sh\n");
    fs::permissions(program, fs::perms::owner_all);
    return bundle.string();
}

std::string pngBytes() {
    // A 4 by 4 bitmap with no alpha channel, so the image is opaque; the encoded bytes are copied
    // into a string so they can be written as file contents.
    auto bitmap = platform::makeBitmap(4, 4, platform::AlphaInfo::None);
    const auto png = platform::encodeImage(*bitmap, platform::ImageFormat::PNG);
    return std::string(png->begin(), png->end());
}

void UtilTest::TearDown() {
    EXPECT_TRUE(userSatisfied(user()));
}

void UtilTest::runUntilTime(double seconds) {
    // Moves the clock first, then calls runOnce with no wait for as long as it returns true, so
    // work that becomes due during the loop also runs.
    clock_->advanceTo(platform::Seconds(seconds));
    while (platform::RunLoop::main().runOnce(platform::Seconds(0))) {
    }
}

::testing::AssertionResult userSatisfied(const platform::ui::ScriptedUserAgent& agent) {
    // The agent's report goes into the failure message so the test output shows which prompt went
    // wrong.
    if (agent.satisfied()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << agent.report();
}

}  // namespace menuvia::testing
