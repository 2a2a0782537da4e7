// The small icons of menu items.

#include <span>

#include "app/global/global.h"
#include "app/global/icon_lookup_scope.h"
#include "platform/bundle.h"
#include "platform/fs.h"
#include "platform/image.h"
#include "platform/log.h"
#include "rules/app_group.h"

namespace menuvia {
namespace {

// Every menu icon is given this size, whether its bytes come from the icon folder or only its name
// from the main bundle.
constexpr platform::ui::Size kMenuIconSize{16, 16};

// A name from a rule record names a file inside the icon folder and nothing else.
bool staysInFolder(const std::string& name) {
    // This rejects an empty name, any name containing a slash, and "..", so "a/b" or ".." cannot
    // reach outside the folder. "." passes and becomes the file "..png" inside it.
    return !name.empty() && name.find('/') == std::string::npos && name != "..";
}

// Nothing is returned if any step fails: a rejected name, no container, a listing that rules the
// file out, an unreadable file, or bytes whose image properties cannot be read. A found icon keeps
// the file's bytes and its full path as its name.
std::optional<platform::ui::Image> iconFromGroupFolder(const char* folder,
                                                       const std::string& name) {
    if (!staysInFolder(name)) {
        platform::log::warning("no menu icon is named \"{}\"", name);
        return std::nullopt;
    }
    const auto container = iconGroupContainer();
    if (!container) {
        return std::nullopt;
    }
    const std::string folderPath = *container + "/" + folder;
    const std::string fileName = name + ".png";
    // Inside an IconLookupScope this checks the cached folder listing, so a missing icon costs no
    // read of its own. Outside a scope it is always true and the read below decides.
    if (!iconFolderMayHold(folderPath, fileName)) {
        return std::nullopt;
    }
    const std::string path = folderPath + "/" + fileName;
    auto bytes = platform::fs::readFile(path);
    if (!bytes || !platform::readImageProperties(std::span<const std::uint8_t>(*bytes))) {
        return std::nullopt;
    }
    platform::ui::Image icon;
    icon.name = path;
    icon.size = kMenuIconSize;
    icon.representation = std::move(*bytes);
    return icon;
}

}  // namespace

std::optional<platform::ui::Image> Global::getImageWithFunctionName(const std::string& name) {
    return iconFromGroupFolder(kFunctionIconFolder, name);
}

std::optional<platform::ui::Image> Global::getImageWithOthersMenuItemName(const std::string& name) {
    return iconFromGroupFolder(kOthersMenuItemIconFolder, name);
}

std::optional<platform::ui::Image> Global::getImageAppName(const std::string& name) {
    // Only the resource's presence in the main bundle is checked. The image carries the resource
    // name and no bytes.
    if (!platform::Bundle::main().pathForImageResource(name)) {
        return std::nullopt;
    }
    platform::ui::Image image;
    image.name = name;
    image.size = kMenuIconSize;
    return image;
}

}  // namespace menuvia
