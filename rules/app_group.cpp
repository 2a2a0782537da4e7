/*
 * Gives the store of the app-group suite named by kGroupSuite.
 */
#include "rules/app_group.h"

#include "platform/defaults.h"

namespace menuvia {

platform::Defaults& groupStore() {
    return platform::Defaults::suite(kGroupSuite);
}

}  // namespace menuvia
