#include "tests/platform/bundle/bundle_fixture.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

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

std::filesystem::path makeBundle(const std::filesystem::path& folder,
                                 const platform::Dictionary& info) {
    std::filesystem::create_directories(folder / "Contents" / "Resources");
    if (!platform::writePropertyListFile(folder / "Contents" / "Info.plist", platform::Value(info),
                                         platform::PropertyListFormat::Xml)) {
        throw std::runtime_error("cannot write the Info.plist of a test bundle");
    }
    return folder;
}

std::filesystem::path writeFileAt(const std::filesystem::path& folder,
                                  const std::filesystem::path& relative,
                                  const std::string& contents) {
    auto path = folder / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << contents;
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
    return path;
}

}  // namespace menuvia::testing
