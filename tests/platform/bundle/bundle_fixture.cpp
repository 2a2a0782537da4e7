/*
 * Builds test bundles on disk. makeBundle lays out Contents with an XML Info.plist and a Resources
 * folder, and writeFileAt puts a file anywhere below a folder. Both throw on failure, so no test
 * runs against a half-made bundle.
 */
#include "tests/platform/bundle/bundle_fixture.h"

#include <fstream>
#include <stdexcept>

namespace menuvia::testing {

std::filesystem::path makeBundle(const std::filesystem::path& folder,
                                 const platform::Dictionary& info) {
    // Making Resources also makes Contents, which must exist before Info.plist is written into it.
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
    // This one check of the stream covers both a failed open and a failed write.
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
    return path;
}

}  // namespace menuvia::testing
