// Installing the shell-script bridge: the sandbox lets the application write its Application
// Scripts folder only once the person has chosen that folder in an open panel, so the panel
// comes back until they confirm that very folder (or cancel).

#include <memory>
#include <string>

#include "app/app_delegate.h"
#include "app/script_runner_bridge.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/fs.h"
#include "platform/log.h"
#include "platform/path.h"
#include "platform/runloop.h"
#include "platform/ui/panels.h"

namespace menuvia {
namespace {

constexpr const char* kLastPanelFolderKey = "NSNavLastRootDirectory";

// Puts the bundle's script in place of any earlier copy in one step, so a failed copy leaves
// the earlier script as it was; false when the copy failed.
bool copyToolScript(const std::string& resource, const std::string& folder) {
    const auto destination = platform::path::appendingComponent(folder, kToolScriptName);
    const auto script = platform::fs::readFile(resource);
    if (!script) {
        platform::log::warning("installing {}: {}", kToolScriptName,
                               script.error().localizedDescription());
        return false;
    }
    const auto written = platform::fs::writeFile(destination, *script);
    if (!written) {
        platform::log::warning("installing {}: {}", kToolScriptName,
                               written.error().localizedDescription());
    }
    return written.ok();
}

// The folder may be reached through a link (the panel answers with the path as it was
// walked): what counts is the folder both paths lead to.
bool isSameFolder(const std::string& chosen, const std::string& folder) {
    return platform::fs::resolvingSymbolicLinks(chosen) ==
           platform::fs::resolvingSymbolicLinks(folder);
}

}  // namespace

void AppDelegate::installToolScript() {
    const auto folder = applicationScriptsFolder();
    if (!folder) {
        return;
    }
    const auto resource = platform::Bundle::main().pathForResource("Tool", "scpt");
    if (!resource) {
        // Without it every panel would fail to copy and open the next one.
        platform::log::error("the resource {} is missing; the script is not installed",
                             kToolScriptName);
        return;
    }
    auto panel = std::make_shared<platform::ui::OpenPanel>();
    panel->setDirectory(*folder);
    panel->setCanChooseDirectories(true);
    panel->setCanChooseFiles(false);
    panel->setPrompt(platform::localizedString("OK"));
    panel->setMessage(platform::localizedString("Just press the OK button."));
    panel->begin([this, weakPanel = std::weak_ptr(panel), folder = *folder,
                  resource = resource->string()](platform::ui::ModalResponse response) {
        if (response != platform::ui::kModalResponseOK) {
            return;
        }
        const auto shown = weakPanel.lock();
        const auto chosen = shown ? shown->url() : std::nullopt;
        const bool sameFolder = chosen && isSameFolder(*chosen, folder);
        if (sameFolder && copyToolScript(resource, folder)) {
            standardDefaults.remove(kLastPanelFolderKey);
            return;
        }
        if (!sameFolder) {
            platform::log::warning("installing {}: \"{}\" is not the folder {}; asking again",
                                   kToolScriptName, chosen.value_or(""), folder);
        }
        platform::RunLoop::main().post([this] { installToolScript(); });
    });
}

}  // namespace menuvia
