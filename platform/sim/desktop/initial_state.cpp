#include "platform/folders.h"
#include "platform/sim/desktop/finder_model.h"
#include "platform/sim/desktop/session_state.h"

namespace platform::sim {

SessionState makeInitialState() {
    SessionState state;
    state.screens.push_back({Rect{0, 0, 1920, 1080}, 24});
    state.cursor = {960, 540};
    state.finder.desktopFolder = folders::desktop();
    startFinder(state);
    state.frontmostPid = state.finder.pid;
    return state;
}

}  // namespace platform::sim
