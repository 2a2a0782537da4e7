#pragma once

// An environment variable set (or, with no value, cleared) for as long as the setting lives, and
// put back as it was afterwards; the programs started meanwhile inherit it.

#include <optional>
#include <string>

namespace menuvia::testing {

class EnvironmentSetting {
  public:
    EnvironmentSetting(const char* name, const std::optional<std::string>& value);
    ~EnvironmentSetting();
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

}  // namespace menuvia::testing
