#pragma once

// Bundles made on the fly in a test's temporary session.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/value.h"
#include "tests/support/temp_session.h"

namespace menuvia::testing {

// Points the main bundle at another folder while it lives.
class MainBundleOverride {
  public:
    explicit MainBundleOverride(const std::filesystem::path& folder);
    ~MainBundleOverride();
    MainBundleOverride(const MainBundleOverride&) = delete;
    MainBundleOverride& operator=(const MainBundleOverride&) = delete;

  private:
    std::optional<std::string> saved_;
};

// Writes <folder>/Contents/Info.plist from info and makes Contents/Resources.
std::filesystem::path makeBundle(const std::filesystem::path& folder,
                                 const platform::Dictionary& info);

// Writes a file below folder, making the folders on the way.
std::filesystem::path writeFileAt(const std::filesystem::path& folder,
                                  const std::filesystem::path& relative,
                                  const std::string& contents);

}  // namespace menuvia::testing
