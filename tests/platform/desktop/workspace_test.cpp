/*
 * Exercises the shared Workspace against the simulated desktop. It covers looking up applications
 * by name or bundle identifier, caching that lookup inside InstalledApplicationsScope, launching
 * and activating bundles, opening files, folders and URLs, revealing items, sharing, login items,
 * the will-sleep notice and file icons. makeApplication from the fixture builds a bundle with a
 * bundle identifier, and optionally extra Info text such as kClaimsText. Its program leaves a
 * "<name>.arguments" note in Contents/MacOS when run, and the tests poll for that note with
 * runUntil. desktop:: accessors such as openedItems, sharedItems and finderWindows report what the
 * workspace did.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>

#include "platform/desktop.h"
#include "platform/fs.h"
#include "platform/image.h"
#include "platform/notify.h"
#include "platform/workspace.h"
#include "tests/platform/desktop/desktop_fixture.h"

namespace {

using namespace platform;
using menuvia::testing::DesktopTest;
namespace stdfs = std::filesystem;

// Extra bundle text that declares the bundle handles the "txt" extension. With it, openFile on
// plan.txt picks the Writer bundle.
constexpr const char* kClaimsText = R"(<key>CFBundleDocumentTypes</key>
  <array><dict><key>CFBundleTypeExtensions</key><array><string>txt</string></array></dict></array>)";

class WorkspaceTest : public DesktopTest {
  protected:
    // A reference to the shared instance, so every test acts on the same Workspace.
    Workspace& workspace = Workspace::shared();
};

TEST_F(WorkspaceTest, FindsTheApplicationsOfTheSession) {
    const auto editor =
        makeApplication(desktop::sessionApplicationsFolder(), "Editor", "com.example.editor");
    const auto tool = makeApplication(desktop::userApplicationsFolder() / "Utilities", "Tool",
                                      "com.example.tool");
    const auto elsewhere = makeApplication(session_.root() / "build", "Far", "com.example.far");

    // Name lookup accepts the bare name, the name with ".app" and a different letter case. It
    // searches the session and user Applications folders, including subfolders such as Utilities.
    EXPECT_EQ(workspace.fullPathForApplication("Editor"), editor.string());
    EXPECT_EQ(workspace.fullPathForApplication("Editor.app"), editor.string());
    EXPECT_EQ(workspace.fullPathForApplication("editor"), editor.string());
    EXPECT_EQ(workspace.fullPathForApplication("Tool"), tool.string());
    // A bundle outside those folders is not found until it is registered. A full path is not
    // accepted as a name either.
    EXPECT_FALSE(workspace.fullPathForApplication("Far").has_value());
    EXPECT_FALSE(workspace.fullPathForApplication("Missing").has_value());
    EXPECT_FALSE(workspace.fullPathForApplication(editor.string()).has_value());
    EXPECT_TRUE(workspace.fullPathForApplication("Finder").has_value());

    ASSERT_TRUE(desktop::registerApplication(elsewhere));
    EXPECT_EQ(workspace.fullPathForApplication("Far"), elsewhere.string());
    EXPECT_EQ(workspace.applicationPathsForBundleIdentifier("com.example.tool"),
              std::vector<std::string>{tool.string()});
    EXPECT_TRUE(workspace.applicationPathsForBundleIdentifier("com.example.none").empty());
    // The home folder has no bundle, so registering it fails.
    EXPECT_FALSE(desktop::registerApplication(session_.home()));  // no bundle
}

TEST_F(WorkspaceTest, AScopeReadsTheInstalledApplicationsOnce) {
    const auto folder = desktop::sessionApplicationsFolder();
    std::filesystem::path editor;
    {
        // While an outer scope is alive, the installed applications are read once, at its start.
        // Editor made afterwards stays invisible to name lookups, to nested scopes and to
        // bundle-identifier lookups.
        const InstalledApplicationsScope outer;
        EXPECT_FALSE(workspace.fullPathForApplication("Editor").has_value());
        editor = makeApplication(folder, "Editor", "com.example.editor");
        {
            const InstalledApplicationsScope inner;
            EXPECT_FALSE(workspace.fullPathForApplication("Editor").has_value());
        }
        EXPECT_TRUE(workspace.applicationPathsForBundleIdentifier("com.example.editor").empty());
    }
    // Once the outer scope ends, lookups read the folders again and find Editor.
    EXPECT_EQ(workspace.fullPathForApplication("Editor"), editor.string());

    // Without a scope every look sees the folders as they are.
    const auto writer = makeApplication(folder, "Writer", "com.example.writer");
    EXPECT_EQ(workspace.fullPathForApplication("Writer"), writer.string());
    {
        // A scope opened after Writer exists reads the folders at that point, so it sees Writer.
        const InstalledApplicationsScope fresh;
        EXPECT_EQ(workspace.fullPathForApplication("Writer"), writer.string());
    }
}

TEST_F(WorkspaceTest, FinderRunsAndIsFrontmostAtFirst) {
    const auto finder = workspace.runningApplications(kFinderBundleIdentifier);
    ASSERT_EQ(finder.size(), 1u);
    EXPECT_EQ(finder[0].localizedName, "Finder");
    EXPECT_EQ(finder[0].pid, desktop::finderPid());
    // The fixture starts with Finder as the only Finder process and as the frontmost application.
    EXPECT_EQ(workspace.frontmostApplication(), finder[0]);
}

TEST_F(WorkspaceTest, LaunchingARunningApplicationActivatesIt) {
    const auto editor =
        makeApplication(desktop::sessionApplicationsFolder(), "Editor", "com.example.editor");
    // Launching by name starts the bundle, records its path and name, and makes it frontmost.
    ASSERT_TRUE(workspace.launchApplication("Editor"));
    const auto running = workspace.runningApplications("com.example.editor");
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].bundlePath, editor.string());
    EXPECT_EQ(running[0].localizedName, "Editor");
    EXPECT_EQ(workspace.frontmostApplication()->pid, running[0].pid);
    // The bundle's own program runs: it leaves its note.
    const auto note = editor / "Contents/MacOS/Editor.arguments";
    // The note is written by the bundle's program in its own process, so the test polls until it
    // appears instead of checking once.
    EXPECT_TRUE(runUntil([&] { return stdfs::exists(note); }));

    ASSERT_TRUE(workspace.launchApplicationWithBundleIdentifier(kFinderBundleIdentifier));
    EXPECT_EQ(workspace.frontmostApplication()->pid, desktop::finderPid());
    // Launching an already running bundle identifier only activates it: the running list is
    // unchanged and its pid comes to the front again.
    ASSERT_TRUE(workspace.launchApplicationWithBundleIdentifier("com.example.editor"));
    EXPECT_EQ(workspace.runningApplications("com.example.editor"), running);
    EXPECT_EQ(workspace.frontmostApplication()->pid, running[0].pid);

    LaunchOptions another;
    another.newInstance = true;
    // newInstance starts a second process for the same bundle, so two entries with different pids
    // are listed.
    const auto second = workspace.launchApplicationAtPath(editor.string(), another);
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, running[0].pid);
    EXPECT_EQ(workspace.runningApplications("com.example.editor").size(), 2u);

    // After the first process ends, only the second instance is still listed.
    endProcess(running[0].pid);
    EXPECT_EQ(workspace.runningApplications("com.example.editor").size(), 1u);
}

TEST_F(WorkspaceTest, ApplicationsThatCannotStartAreNotLaunched) {
    const auto broken =
        makeApplication(desktop::sessionApplicationsFolder(), "Broken", "com.example.broken");
    // With the bundle's executable deleted, launching by name fails and no process is listed for
    // it.
    stdfs::remove(broken / "Contents" / "MacOS" / "Broken");
    EXPECT_FALSE(workspace.launchApplication("Broken"));
    EXPECT_FALSE(workspace.launchApplication("Nothing"));
    EXPECT_FALSE(workspace.launchApplicationWithBundleIdentifier("com.example.nothing"));
    EXPECT_TRUE(workspace.runningApplications("com.example.broken").empty());
}

TEST_F(WorkspaceTest, OpensItemsWithTheirApplications) {
    const auto document = session_.writeFile("notes/plan.txt", "x");
    const auto other = session_.writeFile("notes/data.bin", "y");
    makeApplication(desktop::sessionApplicationsFolder(), "Writer", "com.example.writer",
                    kClaimsText);

    // A file no bundle claims still opens and returns true. Its record has an empty application
    // name.
    ASSERT_TRUE(workspace.openFile(other.string()));
    ASSERT_TRUE(workspace.openFile(document.string()));
    const auto writer = workspace.runningApplications("com.example.writer");
    ASSERT_EQ(writer.size(), 1u);
    const auto arguments = stdfs::path(writer[0].bundlePath) / "Contents/MacOS/Writer.arguments";
    const auto expected = document.string() + "\n";
    // Writer's program writes each argument on its own line, so a single open gives the document
    // path followed by one newline.
    runUntil([&] { return menuvia::testing::readFile(arguments) == expected; });
    EXPECT_EQ(menuvia::testing::readFile(arguments), expected);

    // Opened items are recorded in call order, one entry per successful open.
    const auto opened = desktop::openedItems();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].item, other.string());
    EXPECT_EQ(opened[0].application, "");
    EXPECT_EQ(opened[1].item, document.string());
    EXPECT_EQ(opened[1].application, "Writer");
    EXPECT_EQ(opened[1].bundleIdentifier, "com.example.writer");

    // A missing file, or a named application that does not exist, fails and adds no record: the
    // count stays at two.
    EXPECT_FALSE(workspace.openFile((session_.home() / "absent.txt").string()));
    EXPECT_FALSE(workspace.openFile(other.string(), "NoSuchApplication"));
    EXPECT_EQ(desktop::openedItems().size(), 2u);
}

TEST_F(WorkspaceTest, OpensFoldersInFinderAndRecordsOtherURLs) {
    const auto folder = session_.home() / "Projects";
    stdfs::create_directories(folder);
    // Makes the test process frontmost first, so the check that Finder is frontmost shows that
    // opening the folder activated Finder.
    workspace.activateCurrentApplication();
    ASSERT_TRUE(workspace.openURL(menuvia::testing::fileUrl(folder)));
    EXPECT_EQ(desktop::finderWindows().at(0).folder, folder);
    EXPECT_EQ(workspace.frontmostApplication()->pid, desktop::finderPid());

    const std::string settings =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
    // A non-file URL is accepted and only recorded as an opened item. An empty URL is refused.
    ASSERT_TRUE(workspace.openURL(settings));
    EXPECT_EQ(desktop::openedItems().back().item, settings);
    EXPECT_FALSE(workspace.openURL(""));
}

TEST_F(WorkspaceTest, RevealsItemsInFinder) {
    const auto item = session_.writeFile("a/b/c.txt", "c");
    // An empty second argument opens the item's parent folder in a Finder window with only the
    // item's file name selected. A missing path fails.
    ASSERT_TRUE(workspace.selectFile(item.string(), ""));
    auto windows = desktop::finderWindows();
    EXPECT_EQ(windows.at(0).folder, item.parent_path());
    EXPECT_EQ(windows.at(0).selection, std::vector<std::string>{"c.txt"});
    EXPECT_FALSE(workspace.selectFile((session_.home() / "none").string(), ""));
}

TEST_F(WorkspaceTest, AirDropTakesFileURLsOnly) {
    // Only known service names resolve. perform refuses an empty list and any item that is not a
    // file URL, and only the successful call is recorded in sharedItems.
    const auto service = SharingService::named(kSharingServiceSendViaAirDrop);
    ASSERT_TRUE(service.has_value());
    EXPECT_FALSE(SharingService::named("Carrier Pigeon").has_value());
    const std::vector<std::string> items{"file:///tmp/a.png", "file:///.file/id=1.2"};
    ASSERT_TRUE(service->perform(items));
    EXPECT_FALSE(service->perform({}));
    EXPECT_FALSE(service->perform({"https://example.com"}));
    const auto shared = desktop::sharedItems();
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].service, kSharingServiceSendViaAirDrop);
    EXPECT_EQ(shared[0].items, items);
}

TEST_F(WorkspaceTest, LoginItemsAreAListWithoutDuplicates) {
    // A trailing slash is dropped, so "B.app/" is stored as "B.app". Adding "A.app" again keeps
    // the single entry, which stays in its first position.
    addLoginItem("/Applications/A.app");
    addLoginItem("/Applications/B.app/");
    addLoginItem("/Applications/A.app");
    EXPECT_EQ(loginItems(),
              (std::vector<std::string>{"/Applications/A.app", "/Applications/B.app"}));
    // Removal returns true only if the item was in the list, so the second call gives false.
    EXPECT_TRUE(removeLoginItem("/Applications/A.app"));
    EXPECT_FALSE(removeLoginItem("/Applications/A.app"));
    EXPECT_EQ(loginItems(), std::vector<std::string>{"/Applications/B.app"});
}

TEST_F(WorkspaceTest, TheWillSleepNoticeReachesTheProcessItNames) {
    int notices = 0;
    int elsewhere = 0;
    // One observer goes on the workspace's centre and one on the shared centre, and neither
    // filters by sender.
    workspace.notificationCenter().addObserver(std::string(kWorkspaceWillSleepNotification),
                                               std::nullopt,
                                               [&](const Notification&) { ++notices; });
    NotificationCenter::shared().addObserver(std::string(kWorkspaceWillSleepNotification),
                                             std::nullopt,
                                             [&](const Notification&) { ++elsewhere; });
    // Aimed at a pid other than this process, the notice must not arrive. runUntil with a
    // predicate that never holds just runs the loop for the full 100 ms, so a stray delivery would
    // have had time to land.
    desktop::postWillSleep(::getpid() + 1);
    runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(notices, 0);
    // Aimed at this process, the notice arrives once and only on the workspace's centre.
    desktop::postWillSleep(::getpid());
    EXPECT_TRUE(runUntil([&] { return notices == 1; }));
    EXPECT_EQ(elsewhere, 0);  // the workspace has a centre of its own
}

TEST_F(WorkspaceTest, IconsAreCustomWhenSet) {
    const auto file = session_.writeFile("icon-me.txt", "x");
    // The stock icon for a plain file is PNG data, and it is kept to check that clearing the
    // custom icon restores exactly these bytes.
    const auto stock = workspace.iconForFile(file.string());
    ASSERT_EQ(detectImageFormat(stock), ImageFormat::PNG);

    // With AlphaInfo::None, each pixel takes 3 bytes, so byte x*3 of a row is the first channel of
    // pixel x. Setting it to 255 over the zeroed buffer leaves only that channel full.
    auto red = makeBitmap(4, 4, AlphaInfo::None).value();
    std::fill(red.pixels.begin(), red.pixels.end(), 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            red.row(y)[static_cast<std::size_t>(x) * 3] = 255;
        }
    }
    const auto tiff = encodeImage(red, ImageFormat::TIFF).value();
    // The custom icon is given as TIFF data. What iconForFile then returns decodes to an image 4
    // pixels wide.
    ASSERT_TRUE(workspace.setIcon(tiff, file.string()));
    const auto custom = decodeImage(workspace.iconForFile(file.string()));
    ASSERT_TRUE(custom.has_value());
    EXPECT_EQ(custom->width, 4);

    // Setting nullopt removes the custom icon, so the stock bytes come back unchanged.
    ASSERT_TRUE(workspace.setIcon(std::nullopt, file.string()));
    EXPECT_EQ(workspace.iconForFile(file.string()), stock);
}

TEST_F(WorkspaceTest, StockIconsTellFilesFoldersAndBundlesApart) {
    const auto file = session_.writeFile("plain.txt", "x");
    const auto folder = session_.root() / "Folder";
    const auto dotted = session_.root() / "Folder.d";
    const auto bundle = makeApplication(session_.root() / "apps", "Viewer", "com.example.viewer");
    stdfs::create_directories(folder);
    stdfs::create_directories(dotted);
    stdfs::create_directory_symlink(folder, session_.root() / "to-folder");
    stdfs::create_symlink(session_.root() / "gone", session_.root() / "dangling");
    const auto fileIcon = workspace.iconForFile(file.string());
    const auto folderIcon = workspace.iconForFile(folder.string());
    // The stock icons for a plain file, a folder and an application bundle must be three different
    // byte strings.
    const auto bundleIcon = workspace.iconForFile(bundle.string());
    EXPECT_NE(fileIcon, folderIcon);
    EXPECT_NE(bundleIcon, folderIcon);
    EXPECT_NE(bundleIcon, fileIcon);

    // Each case names a path and points at whichever of the three stock icons above it should get.
    struct Case {
        stdfs::path path;
        const Data* icon;
    };
    // Missing paths, dangling links and a path below a file get the file icon. A link to a folder,
    // a folder whose name has a dot and a folder inside a bundle get the folder icon.
    const Case cases[] = {
        {session_.root() / "missing.txt", &fileIcon}, {session_.root() / "dangling", &fileIcon},
        {session_.root() / "to-folder", &folderIcon}, {dotted, &folderIcon},
        {bundle / "Contents", &folderIcon},           {file / "below", &fileIcon},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(workspace.iconForFile(item.path.string()), *item.icon) << item.path;
    }
    EXPECT_EQ(workspace.iconForFile(""), fileIcon);
    // The explicit length keeps the embedded NUL in the string. That path, like the empty one,
    // falls back to the file icon.
    EXPECT_EQ(workspace.iconForFile(std::string("nul\0byte", 8)), fileIcon);
}

}  // namespace
