// "imageToIconSetForMac", "imageToIconSetForiOS", "imageToIcnsForMac": one image resized into
// a folder of icon images beside it, or packed from there into an icon file.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/access/grant_keeper.h"
#include "app/action_dictionary.h"
#include "app/app_delegate.h"
#include "app/util/paths.h"
#include "platform/fs.h"
#include "platform/log.h"
#include "platform/path.h"
#include "platform/task.h"

namespace menuvia {
namespace {

constexpr const char* kSips = "/usr/bin/sips";
constexpr const char* kIconutil = "/usr/bin/iconutil";
constexpr const char* kMove = "/bin/mv";
constexpr const char* kRemove = "/bin/rm";

struct IconImage {
    std::string fileName;
    int pixels;
};

const std::vector<IconImage>& macIconList() {
    static const std::vector<IconImage> list{
        {"icon_16x16.png", 16},        {"icon_16x16@2x.png", 32},    {"icon_32x32.png", 32},
        {"icon_32x32@2x.png", 64},     {"icon_128x128.png", 128},    {"icon_128x128@2x.png", 256},
        {"icon_256x256.png", 256},     {"icon_256x256@2x.png", 512}, {"icon_512x512.png", 512},
        {"icon_512x512@2x.png", 1024},
    };
    return list;
}

const std::vector<IconImage>& iOSIconList() {
    static const std::vector<IconImage> list = [] {
        std::vector<IconImage> sizes;
        for (int pixels : {29, 40,  48,  50,  55,  57,  58,  72,  76,  80,
                           87, 100, 114, 120, 144, 153, 160, 172, 180, 196}) {
            const auto side = std::to_string(pixels);
            std::string name = "icon_";
            name.append(side).append("x").append(side).append(".png");
            sizes.push_back({std::move(name), pixels});
        }
        return sizes;
    }();
    return list;
}

void logFailure(const char* tool, const platform::TaskResult& result,
                const std::vector<std::string>& arguments) {
    platform::log::warning(
        "{} failed ({}): {}", tool,
        result.launched ? "status " + std::to_string(result.exitStatus) : result.launchError,
        platform::path::lastComponent(arguments.back()));
}

bool runTool(const char* tool, const std::vector<std::string>& arguments) {
    const auto result = platform::runTask(tool, arguments);
    if (!result.succeeded()) {
        logFailure(tool, result, arguments);
    }
    return result.succeeded();
}

// The list's sips runs are independent of one another, so they run side by side. Only the first
// failure in list order is reported: the one a run one image after the other would stop at.
bool resizeIntoFolder(const std::string& source, const std::string& folder,
                      const std::vector<IconImage>& list) {
    std::vector<platform::TaskRequest> runs;
    runs.reserve(list.size());
    for (const auto& icon : list) {
        const auto side = std::to_string(icon.pixels);
        runs.push_back({kSips, {"-z", side, side, source, "-o", folder + "/" + icon.fileName}});
    }
    const auto results = platform::runTasksSideBySide(runs);
    for (std::size_t index = 0; index < results.size(); ++index) {
        if (!results[index].succeeded()) {
            logFailure(kSips, results[index], runs[index].arguments);
            return false;
        }
    }
    return true;
}

void removeFolder(const std::string& folder) {
    (void)runTool(kRemove, {"-R", folder});
}

// "NAME(Mac)" or "NAME(iOS)" beside the source NAME.EXT.
std::string folderBeside(const std::string& source, const std::string& suffix) {
    const auto base = platform::path::deletingExtension(platform::path::lastComponent(source));
    return platform::path::appendingComponent(platform::path::deletingLastComponent(source),
                                              base + suffix);
}

// The name "NUMBER" gives to the first path, numbered as uniquePathForPath numbers it.
std::string numberedPath(const std::string& first, int number) {
    if (number == 1) {
        return first;
    }
    const auto extension = platform::path::extension(first);
    return platform::path::deletingExtension(first) + " " + std::to_string(number) +
           (extension.empty() ? "" : "." + extension);
}

// The icon-file command also makes "FOLDER.iconset" and "FOLDER.icns"; it takes the first
// numbered name under which none of the three exists, so nothing already there is moved into,
// replaced or removed.
std::string freeIcnsStem(const std::string& source) {
    const auto first = folderBeside(source, "(Mac)");
    for (int number = 1;; ++number) {
        auto stem = numberedPath(first, number);
        if (!platform::fs::entryExists(stem) && !platform::fs::entryExists(stem + ".iconset") &&
            !platform::fs::entryExists(stem + ".icns")) {
            return stem;
        }
    }
}

// Creates the folder and fills it with the list's images of the source, one sips run each.
// A source sips cannot read stops the run, and the folder goes again: no half-made set stays.
// The folder must be new (a folder of that name that appeared since the name was chosen fails
// the command), so what is removed is only ever what the command made.
bool makeIconFolder(const std::string& source, const std::string& folder,
                    const std::vector<IconImage>& list) {
    if (auto created = platform::fs::createDirectory(folder, false); !created) {
        platform::log::warning("icon set: {}", created.error().localizedDescription());
        return false;
    }
    if (!resizeIntoFolder(source, folder, list)) {
        removeFolder(folder);
        return false;
    }
    return true;
}

bool packIconFile(const std::string& source, const std::string& stem) {
    if (!makeIconFolder(source, stem, macIconList())) {
        return false;
    }
    const auto iconset = stem + ".iconset";
    if (!runTool(kMove, {stem, iconset})) {
        removeFolder(stem);
        return false;
    }
    // A folder of the set's name that appeared meanwhile receives the set instead of being
    // renamed to; then only the set goes again, and the folder stays as it was.
    const auto movedInto =
        platform::path::appendingComponent(iconset, platform::path::lastComponent(stem));
    if (platform::fs::entryExists(movedInto)) {
        removeFolder(movedInto);
        return false;
    }
    const bool packed = runTool(kIconutil, {"-c", "icns", iconset});
    removeFolder(iconset);
    return packed;
}

// Runs work with access to the source's folder and ends with the sound its outcome calls for.
void withSourceFolder(AppDelegate& delegate, const ActionDictionary& action,
                      const std::function<bool(const std::string& source)>& work) {
    const auto source = readString(action, "File");
    if (!source) {
        return;
    }
    if (!platform::path::isAbsolute(*source)) {
        platform::log::warning("{}: \"{}\" is no full path; nothing done",
                               describeActionName(action), *source);
        return;
    }
    delegate.sharedGrantKeeper->accessFilePath(platform::path::deletingLastComponent(*source), true,
                                               [&] {
                                                   if (work(*source)) {
                                                       delegate.playSuccessSound();
                                                   } else {
                                                       delegate.playFailureSound();
                                                   }
                                               });
}

}  // namespace

void AppDelegate::imageToIcnsForMac(const ActionDictionary& action) {
    withSourceFolder(*this, action, [](const std::string& source) {
        return packIconFile(source, freeIcnsStem(source));
    });
}

void AppDelegate::imageToIconSetForMac(const ActionDictionary& action) {
    withSourceFolder(*this, action, [](const std::string& source) {
        return makeIconFolder(source, uniquePathForPath(folderBeside(source, "(Mac)")),
                              macIconList());
    });
}

void AppDelegate::imageToIconSetForiOS(const ActionDictionary& action) {
    withSourceFolder(*this, action, [](const std::string& source) {
        return makeIconFolder(source, uniquePathForPath(folderBeside(source, "(iOS)")),
                              iOSIconList());
    });
}

}  // namespace menuvia
