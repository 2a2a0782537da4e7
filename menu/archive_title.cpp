#include <algorithm>

#include "app/global/global.h"
#include "menu/others_actions.h"
#include "platform/bundle.h"
#include "platform/fs.h"
#include "platform/path.h"

namespace menuvia::menus {

std::optional<std::string> archiveTitle(const Selection& selection, const std::string& extension) {
    if (selection.paths.empty()) {
        return std::nullopt;
    }
    const std::string folder = platform::path::deletingLastComponent(selection.paths.front());
    std::string name;
    if (selection.onlyItem) {
        if (Global::isCompressionFile(selection.paths.front())) {
            return std::nullopt;
        }
        // A "/" that a person typed into a name is ":" on disk.
        name = platform::fs::displayName(selection.paths.front());
        std::replace(name.begin(), name.end(), '/', ':');
    } else {
        name = platform::localizedString("Archive");
    }
    const std::string freePath = Global::getNewNameIfExisted(folder + "/" + name + extension);
    // The free path lies in the folder; what the title shows is its name, "/" shown again.
    const std::string prefix = folder + "/";
    std::string shown = freePath.starts_with(prefix) ? freePath.substr(prefix.size()) : freePath;
    std::replace(shown.begin(), shown.end(), ':', '/');
    return platform::localizedString("Compressed to ") + "\"" + shown + "\"";
}

}  // namespace menuvia::menus
