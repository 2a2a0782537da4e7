// "addToCommonPath" adds the selected folders to the common-path list under names the user
// gives; "getFileInformation" shows a digest of the selected file and offers to copy it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/access/grant_keeper.h"
#include "app/action_dictionary.h"
#include "app/app_delegate.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/digest.h"
#include "platform/fs.h"
#include "platform/log.h"
#include "platform/notify.h"
#include "platform/pasteboard.h"
#include "platform/path.h"
#include "platform/ui/alert.h"
#include "platform/ui/text_field.h"
#include "rules/home_relative_path.h"
#include "rules/rule_lists.h"
#include "rules/rule_records.h"
#include "rules/rule_store.h"

namespace menuvia {
namespace {

namespace ui = platform::ui;

// The name the user gives the folder; empty when the alert was cancelled.
std::string askForDirectoryName(const std::string& homeRelative) {
    auto alert = std::make_shared<ui::Alert>();
    alert->addButton(platform::localizedString("OK"));
    alert->addButton(platform::localizedString("Cancel"));
    alert->setMessageText(platform::localizedString("Please give this directory a name:"));
    auto field = std::make_shared<ui::TextField>(ui::Rect{0, 0, 220, 20});
    field->setStringValue(homeRelative);
    alert->setAccessoryView(field);
    alert->window().setInitialFirstResponder(field.get());
    if (alert->runModal() != ui::kAlertFirstButtonReturn) {
        return {};
    }
    return field->stringValue();
}

// The file whose bytes stand for the item: the item itself, or for a folder the main executable
// of the bundle it is; nothing for a folder that has none.
std::optional<std::string> digestedFile(const std::string& path) {
    if (!platform::fs::isDirectory(path)) {
        return path;
    }
    const auto bundle = platform::Bundle::atPath(path);
    const auto executable = bundle ? bundle->executablePath() : std::nullopt;
    if (!executable || !platform::fs::exists(executable->string()) ||
        platform::fs::isDirectory(executable->string())) {
        return std::nullopt;
    }
    return executable->string();
}

// Streams the file through one buffer, so files larger than memory digest as well as small
// ones.
std::optional<std::vector<std::uint8_t>> digestOfFile(platform::DigestAlgorithm algorithm,
                                                      const std::string& path) {
    auto reader = platform::fs::FileReader::open(path);
    if (!reader) {
        platform::log::info("no digest of {}: {}", path, reader.error().localizedDescription());
        return std::nullopt;
    }
    platform::Digest digest(algorithm);
    std::vector<std::uint8_t> buffer(platform::kFileChunkSize);
    while (true) {
        auto count = reader->read(buffer.data(), buffer.size());
        if (!count) {
            platform::log::info("no digest of {}: {}", path, count.error().localizedDescription());
            return std::nullopt;
        }
        if (*count == 0) {
            return digest.finish();
        }
        digest.update(std::as_bytes(std::span(buffer.data(), *count)));
    }
}

void showDigest(const std::string& type, const std::string& digest) {
    auto alert = std::make_shared<ui::Alert>();
    alert->setMessageText(type);
    alert->setInformativeText(digest);
    alert->addButton(platform::localizedString("Copy"));
    alert->addButton(platform::localizedString("Cancel"));
    if (alert->runModal() != ui::kAlertFirstButtonReturn) {
        return;
    }
    auto pasteboard = platform::Pasteboard::general();
    pasteboard.clearContents();
    pasteboard.setString(digest, platform::pasteboard_type::String);
}

std::string lowercased(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

}  // namespace

void AppDelegate::addToCommonPath(const ActionDictionary& action) {
    const auto paths = readFileUrlList(action, "SelectedFilesUrl");
    if (!paths) {
        return;
    }
    for (const auto& path : *paths) {
        if (path.empty()) {
            platform::log::warning("addToCommonPath: an item of the selection no longer exists");
            continue;
        }
        const std::string homeRelative = homeRelativePath(path);
        const std::string name = askForDirectoryName(homeRelative);
        commonPathList->push_back(CommonPathRule::make(homeRelative, name));
    }
    storeWorkingList(standardDefaults, RuleKind::CommonPath, *commonPathList, Synchronize::Yes);
    platform::NotificationCenter::shared().post(kReloadDataCommonPathTableViewNotification);
    // The common-path table has no check box and every record it adds is enabled, so the
    // working list is published whole.
    storePublishedList(RuleKind::CommonPath, *commonPathList);
}

void AppDelegate::getFileInformation(const ActionDictionary& action) {
    const auto paths = readFileUrlList(action, "SelectedFilesUrl");
    if (!paths) {
        return;
    }
    const auto* typeText = action["Type"].string();
    const std::string type = typeText != nullptr ? *typeText : std::string();
    const std::string& path = paths->front();
    sharedGrantKeeper->accessFilePath(platform::path::deletingLastComponent(path), true, [&] {
        showDigest(type, lowercased(fileHashString(path, type)));
    });
}

std::string AppDelegate::fileHashString(const std::string& path, const std::string& type) {
    const auto algorithm = platform::digestAlgorithmNamed(type);
    if (!algorithm) {
        platform::log::info("no digest named \"{}\"", type);
        return {};
    }
    const auto file = digestedFile(path);
    if (!file) {
        return {};
    }
    const auto digest = digestOfFile(*algorithm, *file);
    if (!digest) {
        return {};
    }
    return platform::hexString(*digest, platform::HexCase::Upper);
}

}  // namespace menuvia
