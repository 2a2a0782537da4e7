/*
 * Returns the MENUVIA_VERSION macro's string as a view.
 */
#include "platform/sim/core/version.h"

namespace platform::sim {

std::string_view projectVersion() {
    return MENUVIA_VERSION;
}

}  // namespace platform::sim
