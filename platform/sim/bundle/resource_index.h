#pragma once

// The names at the top of a bundle's resource folder and of its language folders, listed once.
// Menus look up an image for every item, most of them under several file types that are not
// there; answering those from memory instead of the disk keeps a menu's cost to its items.
// A built bundle's resources do not change while it runs.

#include <array>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace platform::sim {

// Language folders searched after the resource folder itself; this platform speaks English.
inline constexpr std::array<std::string_view, 2> kLanguageFolders = {"en.lproj", "Base.lproj"};

class ResourceIndex {
  public:
    explicit ResourceIndex(std::filesystem::path resources);

    // What findInResources finds: the file there itself, else in its language folders. A
    // relative path of one plain name is answered from the lists; any other from the disk.
    std::optional<std::filesystem::path> find(const std::filesystem::path& relative) const;
    // The same for a name of one component that is neither "." nor "..", without making a path
    // of every name asked about.
    std::optional<std::filesystem::path> findPlainName(std::string_view name) const;

  private:
    using Names = std::set<std::string, std::less<>>;

    std::filesystem::path resources_;
    // The resource folder's own names first, then each language folder's, in search order.
    std::array<Names, 1 + kLanguageFolders.size()> names_;
};

}  // namespace platform::sim
