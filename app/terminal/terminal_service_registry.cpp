/*
 * Builds the table of terminal services and performs them. services() starts from the two fixed
 * Terminal rows and appends the two iTerm2 rows only while an application with iTerm2's bundle
 * identifier is installed. activeService() looks an identifier up in that fresh table, and
 * executeServiceAtPath() passes the found row's service name to executeServiceNamed(), which hands
 * the folder's path to the system Services mechanism.
 */
#include <optional>
#include <string>
#include <vector>

#include "app/terminal/terminal_service.h"
#include "app/util/application_queries.h"
#include "platform/fs.h"
#include "platform/log.h"
#include "platform/pasteboard.h"
#include "platform/path.h"
#include "platform/services.h"

namespace menuvia {
namespace {

// The third argument of each row is the Services menu name that performService receives, so it has
// to match the name the terminal publishes.
std::vector<TerminalService> terminalRows() {
    return {TerminalService("Terminal", "Open Terminal Tab", "New Terminal Tab at Folder",
                            kTerminalTabService),
            TerminalService("Terminal", "Open Terminal Window", "New Terminal at Folder",
                            kTerminalWindowService)};
}

std::vector<TerminalService> iTerm2Rows() {
    return {TerminalService("iTerm2", "Open iTerm Tab", "New iTerm2 Tab Here", kITerm2TabService),
            TerminalService("iTerm2", "Open iTerm Window", "New iTerm2 Window Here",
                            kITerm2WindowService)};
}

// The provider reads the path in its own process, whose working folder is not ours, so only a
// whole path names the folder meant.
bool isExistingFolder(const std::string& path) {
    return platform::path::isAbsolute(path) && platform::fs::isDirectory(path);
}

}  // namespace

TerminalServiceRegistry& TerminalServiceRegistry::sharedInstance() {
    static TerminalServiceRegistry instance;
    return instance;
}

std::vector<TerminalService> TerminalServiceRegistry::services() const {
    auto rows = terminalRows();
    if (isApplicationInstalled(kITerm2BundleIdentifier)) {
        auto more = iTerm2Rows();
        rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
}

std::optional<TerminalService> TerminalServiceRegistry::activeService(
    const std::string& identifier) const {
    // The whole table is rebuilt for each lookup, so the iTerm2 check runs every time, and an
    // iTerm2 identifier finds no row while iTerm2 is not installed.
    for (auto& row : services()) {
        if (row.identifier() == identifier) {
            // The row belongs to the temporary table, so it can be moved out.
            return std::move(row);
        }
    }
    return std::nullopt;
}

void TerminalServiceRegistry::executeServiceNamed(const std::string& serviceName,
                                                  const std::string& path) const {
    if (!isExistingFolder(path)) {
        return;
    }
    // A pasteboard of its own leaves the user's general pasteboard untouched. It is cleared before
    // the path is written, so the path is the only string offered.
    auto pasteboard = platform::Pasteboard::withUniqueName();
    pasteboard.clearContents();
    pasteboard.setString(path, platform::pasteboard_type::String);
    if (!platform::services::performService(serviceName, pasteboard)) {
        platform::log::warning("Failed to perform service: {}", serviceName);
    }
    // Unique pasteboards live in the session folder until released; each call makes one.
    pasteboard.release();
}

void TerminalServiceRegistry::executeServiceAtPath(const std::string& path,
                                                   const std::string& identifier) const {
    const auto row = activeService(identifier);
    if (!row) {
        platform::log::warning("No terminal service has the identifier {}", identifier);
        return;
    }
    executeServiceNamed(row->serviceName(), path);
}

}  // namespace menuvia
