#pragma once

// The workspace of the session: opening files and URLs, launching and finding applications,
// running applications, icons, revealing items in Finder, sharing services, login items and the
// workspace notifications (will-sleep and application activation).
//
// Applications are bundles ("Name.app" with Contents/Info.plist and the executable named by
// "CFBundleExecutable" in Contents/MacOS). The installed ones are those in the session's
// Applications folders and those registered with the session (an application launched by path
// registers itself). A file's default application is the installed one whose
// "CFBundleDocumentTypes" claim its extension ("CFBundleTypeExtensions") or its type
// ("LSItemContentTypes").
//
// Documents opened with an application reach it as the arguments of its program when it is
// launched for them, and, when it already runs, as the distributed notification
// kOpenDocumentsMessage directed to its process (object "org.menuvia.desktop", user information
// {"paths": [the paths]}). Every opening is recorded in the session (platform/desktop.h).
// observeOpenedDocuments takes that message only from a process of the same user and the same
// session, as the bus reports the sender.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/value.h"

namespace platform {

class NotificationCenter;

inline constexpr const char* kFinderBundleIdentifier = "com.apple.finder";
inline constexpr const char* kOpenDocumentsMessage = "org.menuvia.workspace.openDocuments";

// Notifications of the workspace's own centre.
inline constexpr const char* kWorkspaceWillSleepNotification = "WorkspaceWillSleep";
inline constexpr const char* kWorkspaceDidActivateApplicationNotification =
    "WorkspaceDidActivateApplication";
inline constexpr const char* kWorkspaceDidDeactivateApplicationNotification =
    "WorkspaceDidDeactivateApplication";

struct RunningApplication {
    std::int32_t pid = 0;
    std::string bundleIdentifier;
    std::string localizedName;
    std::string bundlePath;  // empty for a program that is no bundle
    std::string executablePath;
    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

struct InstalledApplication {
    std::string path;  // the bundle
    std::string bundleIdentifier;
    std::string name;  // the bundle's file name without ".app"
    std::string executablePath;
    friend bool operator==(const InstalledApplication&, const InstalledApplication&) = default;
};

struct LaunchOptions {
    bool newInstance = false;  // start another copy even while one runs
    bool activate = true;      // make it the frontmost application
    std::vector<std::string> arguments;
};

class Workspace {
  public:
    static Workspace& shared();

    // Opens an item with its default application: a folder in a Finder window, an application
    // bundle by launching it, any other file with the application that handles it. False when
    // nothing exists at the path.
    bool openFile(const std::string& path);
    // Opens an item with the application of that name (or path); false when there is none, or
    // for a folder when the application's document types claim no folders.
    bool openFile(const std::string& path, const std::string& applicationName);
    // A file URL opens its item; any other URL goes to the application of its scheme.
    bool openURL(const std::string& url);

    // Launches (or activates, when it runs) the application of that name or bundle path.
    bool launchApplication(const std::string& nameOrPath);
    bool launchApplicationWithBundleIdentifier(const std::string& bundleIdentifier);
    // The pid of the launched or activated application.
    std::optional<std::int32_t> launchApplicationAtPath(const std::string& bundlePath,
                                                        const LaunchOptions& options = {});

    // The bundle path of the installed application of that name ("Name" or "Name.app").
    std::optional<std::string> fullPathForApplication(const std::string& name) const;
    std::vector<std::string> applicationPathsForBundleIdentifier(
        const std::string& bundleIdentifier) const;
    std::vector<InstalledApplication> installedApplications() const;

    std::vector<RunningApplication> runningApplications() const;
    std::vector<RunningApplication> runningApplications(const std::string& bundleIdentifier) const;
    std::optional<RunningApplication> frontmostApplication() const;
    // Makes a running application the frontmost one; false when no such application runs.
    bool activateApplication(std::int32_t pid);
    // Makes this process the frontmost application (registering it as running when needed).
    void activateCurrentApplication();

    // The icon of an item as PNG data: its custom icon when it has one, else a stock picture.
    Data iconForFile(const std::string& path) const;
    // Sets (image data in any format the platform reads) or, with nothing, removes an item's
    // custom icon.
    bool setIcon(const std::optional<Data>& image, const std::string& path);

    // Shows the item selected in a Finder window on its folder (or on rootPath when given).
    bool selectFile(const std::string& path, const std::string& rootPath);

    // This process's centre of workspace notifications.
    NotificationCenter& notificationCenter();

    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

  private:
    Workspace() = default;
};

// While one lives, the installed applications are read once for the lookups of its thread
// (names, bundle identifiers, default applications): a menu that names dozens of applications
// reads the registry once. Scopes nest; nothing that installs or launches an application belongs
// inside one.
class InstalledApplicationsScope {
  public:
    InstalledApplicationsScope();
    ~InstalledApplicationsScope();
    InstalledApplicationsScope(const InstalledApplicationsScope&) = delete;
    InstalledApplicationsScope& operator=(const InstalledApplicationsScope&) = delete;
};

inline constexpr const char* kSharingServiceSendViaAirDrop = "AirDrop";

class SharingService {
  public:
    // Nothing for a service the session does not offer.
    static std::optional<SharingService> named(const std::string& name);

    const std::string& name() const { return name_; }
    bool canPerform(const std::vector<std::string>& itemURLs) const;
    // Hands the items (URLs as given) to the service; false when it cannot take them.
    bool perform(const std::vector<std::string>& itemURLs) const;

  private:
    explicit SharingService(std::string name) : name_(std::move(name)) {}
    std::string name_;
};

// A document the person opened with this application: the sandbox opens that one item to the
// process (a regular file, after links are resolved), never a folder and what lies below it.
// False, opening nothing and saying why in the log ("no such file"...), for anything else.
bool openDocumentToSandbox(const std::string& path);

// Documents opened with this application while it runs. The open-documents message is taken
// only from a process of the same user in the same login session and desktop session, as the
// bus reports who sent it; anything else is refused with a line in the log. Each document is
// opened to the sandbox (openDocumentToSandbox) before handler gets its path. Observes until
// the session is reset.
void observeOpenedDocuments(std::function<void(const std::string& path)> handler);

// The user's login items: bundle paths, in order.
std::vector<std::string> loginItems();
void addLoginItem(const std::string& bundlePath);
// False when the item was not there.
bool removeLoginItem(const std::string& bundlePath);

}  // namespace platform
