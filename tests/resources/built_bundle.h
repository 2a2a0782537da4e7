#pragma once

// The application bundle this build assembled, and its factory preferences.

#include "platform/bundle.h"
#include "platform/value.h"

namespace menuvia::testing {

platform::Bundle builtApplication();
platform::Bundle builtService();
const platform::Value& factoryPreferences();

}  // namespace menuvia::testing
