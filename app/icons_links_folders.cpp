// Commands on the selected items: custom icons from the icon list, links on the Desktop,
// folders named after files, AirDrop, and pinning pictures with Glimpsa.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "app/access/grant_keeper.h"
#include "app/access/granted_items.h"
#include "app/action_dictionary.h"
#include "app/app_delegate.h"
#include "app/util/paths.h"
#include "platform/defaults.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/notify.h"
#include "platform/pasteboard.h"
#include "platform/path.h"
#include "platform/runloop.h"
#include "platform/types.h"
#include "platform/url.h"
#include "platform/workspace.h"
#include "rules/rule_lists.h"
#include "rules/rule_records.h"
#include "rules/rule_store.h"

namespace menuvia {
namespace {

constexpr const char* kPinFromPasteboardNotification = "PinFromPasteboardByMenuvia";
constexpr auto kIconChangePause = std::chrono::milliseconds(10);

std::string parentFolder(const std::string& path) {
    return platform::path::deletingLastComponent(path);
}

// The picture a custom-icon tag stands for: tag 1 is the first enabled record. Nothing for the
// tags that only remove the icon (below 1) and for tags that name no usable record.
std::optional<platform::Data> iconForTag(const platform::Array& list,
                                         const std::optional<std::int64_t>& tag) {
    // A missing tag or tag 0 returns nothing quietly, and a negative tag also logs a warning. In
    // every such case the caller still removes the current icon.
    if (!tag || *tag < 1) {
        if (tag && *tag < 0) {
            platform::log::warning("customIcon: tag {} names no icon; the icon is only removed",
                                   *tag);
        }
        return std::nullopt;
    }
    // Tags count from 1 and the index counts from 0, so tag 3 asks for enabled record 2. A null
    // result means there is no such record.
    const platform::Value* record = enabledRecordAt(list, *tag - 1);
    if (record == nullptr) {
        platform::log::warning("customIcon: no enabled icon for tag {}; the icon is only removed",
                               *tag);
        return std::nullopt;
    }
    platform::Data icon = CustomIconRule(*record).icon();
    // The stored data is used only if its format is recognised as an image. Otherwise the tag
    // behaves like a removal.
    if (platform::detectImageFormat(icon) == platform::ImageFormat::Unknown) {
        platform::log::warning("customIcon: the icon for tag {} is no picture", *tag);
        return std::nullopt;
    }
    return icon;
}

// Success needs every wanted item to be made. For example, 2 links made for 3 selected items plays
// the failure sound.
void playCountSound(const AppDelegate& delegate, std::size_t made, std::size_t wanted) {
    if (made == wanted) {
        delegate.playSuccessSound();
    } else {
        delegate.playFailureSound();
    }
}

// This is decided by the extension's preferred type conforming to image, and the file's contents
// are not read. An extension with no known type counts as no picture.
bool isImageFile(const std::string& path) {
    const auto type =
        platform::types::preferredIdentifierForExtension(platform::path::extension(path));
    return type && platform::types::conformsTo(*type, platform::types::kImage);
}

}  // namespace

void AppDelegate::customIcon(const ActionDictionary& action) {
    const auto tag = readInteger(action, "Tag");
    const platform::Array list = storedWorkingList(standardDefaults, RuleKind::CustomIcon);
    const auto paths = readFileUrlList(action, "SelectedFilesUrl");
    if (!paths) {
        return;
    }
    // The icon is resolved once for all selected items. If it is nothing, the loop still clears
    // each item's custom icon.
    const auto icon = iconForTag(list, tag);
    auto& workspace = platform::Workspace::shared();
    for (const auto& path : *paths) {
        sharedGrantKeeper->accessFilePath(parentFolder(path), true, [&] {
            // The old custom icon is always removed first, so a tag without a usable picture still
            // leaves the item with no custom icon.
            workspace.setIcon(std::nullopt, path);
            if (!icon) {
                return;
            }
            // Two separate changes, 10 ms apart, so a file viewer sees the old icon go before
            // the new one comes.
            platform::sleepFor(kIconChangePause);
            workspace.setIcon(icon, path);
        });
    }
}

void AppDelegate::cancelCustomIcon(const ActionDictionary& action) {
    const auto paths = readFileUrlList(action, "SelectedFilesUrl");
    if (!paths) {
        return;
    }
    for (const auto& path : *paths) {
        sharedGrantKeeper->accessFilePath(parentFolder(path), true, [&] {
            platform::Workspace::shared().setIcon(std::nullopt, path);
        });
    }
}

void AppDelegate::sendShortcutToDesktop(const ActionDictionary& action) {
    const auto paths = readFileUrlList(action, "SelectedFilesUrl");
    if (!paths) {
        return;
    }
    // The Desktop path is built from the home folder and is not asked for through the grant
    // keeper.
    const std::string desktop = platform::folders::home() + "/Desktop";
    std::size_t made = 0;
    for (const auto& path : *paths) {
        // Only the item's folder is asked for: the link is written with whatever access to the
        // Desktop the process already holds.
        sharedGrantKeeper->accessFilePath(parentFolder(path), true, [&] {
            // The link is named after the item's last path component and points at its full path.
            // A failed creation is logged at info level and counts as a miss for the sound.
            const std::string link =
                uniquePathForPath(desktop + "/" + platform::path::lastComponent(path));
            if (auto linked = platform::fs::createSymbolicLink(link, path)) {
                ++made;
            } else {
                platform::log::info("sendShortcutToDesktop: {}",
                                    linked.error().localizedDescription());
            }
        });
    }
    playCountSound(*this, made, paths->size());
}

void AppDelegate::createFolderByFileName(const ActionDictionary& action) {
    const auto paths = readFileUrlList(action, "SelectedFilesUrl");
    if (!paths) {
        return;
    }
    std::size_t made = 0;
    for (const auto& path : *paths) {
        sharedGrantKeeper->accessFilePath(parentFolder(path), true, [&] {
            // The folder takes the file's path without its extension, so "/a/Report.pdf" gives
            // "/a/Report", passed through uniquePathForPath.
            const std::string folder = uniquePathForPath(platform::path::deletingExtension(path));
            if (platform::fs::createDirectory(folder, true)) {
                ++made;
            }
        });
    }
    playCountSound(*this, made, paths->size());
}

void AppDelegate::sendFilesByAirDrop(const ActionDictionary& action) {
    const auto paths = readFileUrlList(action, "SelectedFilesUrl");
    if (!paths) {
        return;
    }
    // The URLs are read from the action's raw string and paired with paths by index. The loop
    // stops at the shorter list, so lists of different lengths cannot be indexed past their end.
    const auto urls = urlsOfFileUrlList(*action["SelectedFilesUrl"].string());
    // The result holds one flag per path, and only URLs whose flag is set are shared.
    const auto granted = grantedItems(*sharedGrantKeeper, *paths, GrantedPlace::Folder);
    std::vector<std::string> shared;
    for (std::size_t i = 0; i < granted.size() && i < urls.size(); ++i) {
        if (granted[i]) {
            shared.push_back(urls[i]);
        }
    }
    // When no item was granted, no sharing service is asked for.
    if (shared.empty()) {
        return;
    }
    // If the AirDrop service cannot be obtained, the command ends silently.
    if (auto service = platform::SharingService::named(platform::kSharingServiceSendViaAirDrop)) {
        service->perform(shared);
    }
}

void AppDelegate::pinbyGlimpsa(const ActionDictionary& action) {
    const auto paths = readFileUrlList(action, "SelectedFilesUrl");
    if (!paths) {
        return;
    }
    const auto urls = urlsOfFileUrlList(*action["SelectedFilesUrl"].string());
    const auto granted = grantedItems(*sharedGrantKeeper, *paths, GrantedPlace::Item);
    // If no item at all was granted, nothing is done. Otherwise only granted items whose extension
    // marks a picture are kept.
    if (std::find(granted.begin(), granted.end(), true) == granted.end()) {
        return;
    }
    std::vector<std::string> pictures;
    for (std::size_t i = 0; i < granted.size() && i < urls.size(); ++i) {
        if (granted[i] && isImageFile((*paths)[i])) {
            pictures.push_back(urls[i]);
        }
    }
    // The drag pasteboard is cleared before writing. The notification, which tells its listener to
    // pin from the pasteboard, is posted only if the URLs were written.
    auto pasteboard = platform::Pasteboard::drag();
    pasteboard.clearContents();
    if (!pasteboard.writeURLs(pictures)) {
        return;
    }
    platform::DistributedNotificationCenter::shared().post(
        kPinFromPasteboardNotification, {}, {},
        platform::DeliverImmediately | platform::PostToAllSessions);
}

}  // namespace menuvia
