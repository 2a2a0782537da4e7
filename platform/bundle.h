#pragma once

// Bundles: a program's folder laid out as <bundle>/Contents/{Info.plist, MacOS, Resources,
// PlugIns}. The main bundle is the one that holds the running program; other bundles (installed
// applications, plug-ins) are opened by path. Lookups never throw: a missing file or value gives
// nothing and, where the caller could not otherwise tell, one line in the log.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/value.h"

namespace platform {

class Bundle {
  public:
    // The bundle of the running program, found from its executable
    // (<bundle>/Contents/MacOS/<program>); a program outside a bundle gets the folder that holds
    // it. The environment variable MENUVIA_MAIN_BUNDLE names another bundle folder instead.
    static Bundle main();

    // The bundle at a folder; nullopt when there is no folder there.
    static std::optional<Bundle> atPath(const std::filesystem::path& path);

    const std::filesystem::path& bundlePath() const;
    std::filesystem::path resourcePath() const;        // Contents/Resources
    std::filesystem::path builtInPlugInsPath() const;  // Contents/PlugIns
    // Contents/MacOS/<CFBundleExecutable>; nullopt when Info.plist names no executable.
    std::optional<std::filesystem::path> executablePath() const;

    // Info.plist: the whole dictionary (an empty dictionary when the file is missing or is not a
    // property list) and single values (null when absent).
    const Value& infoDictionary() const;
    const Value& infoValue(std::string_view key) const;
    // String values of Info.plist; empty when absent or not a string.
    std::string bundleIdentifier() const;  // "CFBundleIdentifier"
    std::string shortVersion() const;      // "CFBundleShortVersionString"
    // The name shown to the user: "CFBundleDisplayName", else "CFBundleName".
    std::string displayName() const;

    // The file of a resource: <name>.<type> (or <name> alone when type is empty) in
    // Resources/<subfolder>, else in the language folder en.lproj (then Base.lproj) below it.
    // Names that would leave the resource folder ("..", absolute paths) find nothing.
    std::optional<std::filesystem::path> pathForResource(std::string_view name,
                                                         std::string_view type,
                                                         std::string_view subfolder = {}) const;

    // The file of a named image: a resource of that name with one of the image file types
    // (png, tiff, icns, jpeg, gif, bmp, heic, webp), or the name itself when it already carries
    // one of those extensions.
    std::optional<std::filesystem::path> pathForImageResource(std::string_view name) const;

    // The translation of key in the string table (Resources/en.lproj/<table>.strings; the table
    // "Localizable" when none is named). Without an entry: value when it is not empty, else the
    // key itself.
    std::string localizedString(std::string_view key, std::string_view value = {},
                                std::string_view table = {}) const;

    struct State;

  private:
    explicit Bundle(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

// The main bundle's translation of key in its default table (the key itself when missing).
std::string localizedString(std::string_view key);

}  // namespace platform
