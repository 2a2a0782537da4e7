#include <filesystem>
#include <string>
#include <system_error>

#include "platform/folders.h"
#include "platform/log.h"
#include "platform/sim/desktop/finder_model.h"
#include "platform/sim/desktop/session_state.h"

namespace platform::sim {
namespace {

// Every home of the desktop holds these folders from its first session on; the programs (and
// the person following the README) take them for granted, e.g. the Library folder that the
// selection capture asks access to.
void makeStandardHomeFolders() {
    const std::string home = folders::home();
    for (const std::string& folder :
         {folders::desktop(), folders::documents(), folders::downloads(), home + "/Library",
          folders::movies(), folders::music(), folders::pictures(), folders::publicFolder()}) {
        std::error_code error;
        if (!std::filesystem::create_directory(folder, error) && error) {
            log::warning("desktop session: cannot make {}: {}", folder, error.message());
        }
    }
}

}  // namespace

SessionState makeInitialState() {
    SessionState state;
    state.screens.push_back({Rect{0, 0, 1920, 1080}, 24});
    state.cursor = {960, 540};
    state.finder.desktopFolder = folders::desktop();
    startFinder(state);
    state.frontmostPid = state.finder.pid;
    return state;
}

SessionState startFreshSession() {
    makeStandardHomeFolders();
    return makeInitialState();
}

}  // namespace platform::sim
