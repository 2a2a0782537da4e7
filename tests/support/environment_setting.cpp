/*
 * Records the variable's previous value in the constructor before changing it, and the destructor
 * restores exactly that state, unsetting the variable when there was none.
 */
#include "tests/support/environment_setting.h"

#include <cstdlib>

namespace menuvia::testing {

EnvironmentSetting::EnvironmentSetting(const char* name, const std::optional<std::string>& value)
    : name_(name) {
    if (const char* old = std::getenv(name); old != nullptr) {
        saved_ = old;
    }
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

EnvironmentSetting::~EnvironmentSetting() {
    if (saved_) {
        ::setenv(name_, saved_->c_str(), 1);
    } else {
        ::unsetenv(name_);
    }
}

}  // namespace menuvia::testing
