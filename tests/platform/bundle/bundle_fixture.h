#pragma once

// Bundles made on the fly in a test's temporary session.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/value.h"
#include "tests/support/environment_setting.h"
#include "tests/support/temp_session.h"

namespace menuvia::testing {

// Points the main bundle at another folder while it lives.
class MainBundleOverride : public EnvironmentSetting {
  public:
    explicit MainBundleOverride(const std::filesystem::path& folder)
        : EnvironmentSetting("MENUVIA_MAIN_BUNDLE", folder.string()) {}
};

// Writes <folder>/Contents/Info.plist from info and makes Contents/Resources.
std::filesystem::path makeBundle(const std::filesystem::path& folder,
                                 const platform::Dictionary& info);

// Writes a file below folder, making the folders on the way.
std::filesystem::path writeFileAt(const std::filesystem::path& folder,
                                  const std::filesystem::path& relative,
                                  const std::string& contents);

}  // namespace menuvia::testing
