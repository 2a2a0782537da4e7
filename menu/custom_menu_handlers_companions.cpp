// Handlers that ask the maker's companion applications: the archiver Crateon compresses or
// decompresses the selection, the screenshot application Glimpsa takes a screenshot or pins
// the selected images. When the application is not installed, its store page opens instead.

#include <string>

#include "app/constants.h"
#include "app/global/global.h"
#include "app/util/application_queries.h"
#include "menu/custom_menu.h"
#include "menu/custom_menu_handler_support.h"
#include "platform/defaults.h"
#include "platform/notify.h"
#include "platform/runloop.h"
#include "platform/workspace.h"

namespace menuvia {
namespace {

constexpr const char* kCrateonStorePage = "macappstore://apps.apple.com/app/crateon";
constexpr const char* kGlimpsaStorePage = "macappstore://apps.apple.com/app/glimpsa";
constexpr const char* kScreenshotNotification = "ScreenShotsByOrvaneGroup";
constexpr platform::Seconds kGlimpsaStartTime{0.5};

struct GlimpsaEdition {
    const char* bundleIdentifier;
    const char* bundleName;
};
// The Pro edition is preferred when both are installed.
constexpr GlimpsaEdition kGlimpsaEditions[] = {{kGlimpsaProBundleIdentifier, "Glimpsa Pro.app"},
                                               {kGlimpsaBundleIdentifier, "Glimpsa.app"}};

// Stores the request where Crateon reads it and has Global deliver it; false (and the store
// page opened) when Crateon is not installed.
void requestFromArchiver(const char* key, const platform::Value& request, bool compress) {
    if (!isApplicationInstalled(kArchiverBundleIdentifier)) {
        platform::Workspace::shared().openURL(kCrateonStorePage);
        return;
    }
    platform::Defaults::suite(kCrateonSuite).set(key, request);
    if (compress) {
        Global::postNotificationWithCompress();
    } else {
        Global::postNotificationWithDecompress();
    }
}

platform::Value compressRequest(const char* type) {
    platform::Value request = platform::Dictionary{};
    request.set("Files", CustomMenu::selectedFilesUrl);
    request.set("Type", type);
    request.set("Method", "-mx1");
    request.set("Separate", "0");
    return request;
}

// Makes sure an installed Glimpsa runs, giving a freshly launched one half a second to start;
// false (and the store page opened) when no edition is installed.
bool glimpsaReady() {
    auto& workspace = platform::Workspace::shared();
    for (const auto& edition : kGlimpsaEditions) {
        if (!isApplicationInstalled(edition.bundleIdentifier)) {
            continue;
        }
        if (workspace.runningApplications(edition.bundleIdentifier).empty()) {
            workspace.launchApplication(edition.bundleName);
            platform::sleepFor(kGlimpsaStartTime);
        }
        return true;
    }
    workspace.openURL(kGlimpsaStorePage);
    return false;
}

}  // namespace

void CustomMenu::compressedTo7z(platform::ui::UiObject& /*sender*/) {
    requestFromArchiver(kCompressRequestKey, compressRequest("7z"), true);
}

void CustomMenu::compressedToZip(platform::ui::UiObject& /*sender*/) {
    requestFromArchiver(kCompressRequestKey, compressRequest("zip"), true);
}

void CustomMenu::decompressToCurrentFolder(platform::ui::UiObject& /*sender*/) {
    platform::Value request = platform::Dictionary{};
    request.set("Files", selectedFilesUrl);
    request.set("Separate", "0");
    request.set("DeleteArchive", "0");
    requestFromArchiver(kDecompressRequestKey, request, false);
}

void CustomMenu::pinbyGlimpsa(platform::ui::UiObject& /*sender*/) {
    if (glimpsaReady()) {
        menu_handlers::execute(menu_handlers::selectionAction("pinbyGlimpsa"));
    }
}

void CustomMenu::tellGlimpsaToScreenshots(platform::ui::UiObject& /*sender*/) {
    if (glimpsaReady()) {
        platform::DistributedNotificationCenter::shared().post(
            kScreenshotNotification, {}, {},
            platform::DeliverImmediately | platform::PostToAllSessions);
    }
}

}  // namespace menuvia
