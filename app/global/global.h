#pragma once

// Helpers the context menu and the file commands share: delivering archive requests to the
// archiver Crateon, file-type tests, free names, the small icons of menu items, "Open in"
// titles, and opening a folder in Finder. Class operations only; nothing is kept between calls.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/image.h"
#include "platform/value.h"

namespace menuvia {

inline constexpr const char* kArchiverBundleIdentifier = "cn.orvane.Crateon";
// Where the menu stores a request for the archiver (in the archiver's app-group suite), and the
// notification that tells a running archiver to take it.
inline constexpr const char* kCompressRequestKey = "DicOfCompressFromFinderSync";
inline constexpr const char* kCompressNotification = "CompressFromFinderSync";
inline constexpr const char* kDecompressRequestKey = "DicOfDecompressFromFinderSync";
inline constexpr const char* kDecompressNotification = "DecompressFromFinderSync";

class Global {
  public:
    Global() = delete;

    // Kept for the menu's callers; it does nothing.
    static void sentMessageToMenuvia(const platform::Value& object);

    // Hands the request just stored under its key to the archiver: a running archiver is told
    // 0.1 s later, one that does not run is launched and finds the request when it starts.
    // Half a second after the call the request is withdrawn unless a newer one has replaced it.
    static void postNotificationWithCompress();
    static void postNotificationWithDecompress();

    // Whether the type of the path's extension conforms to the type identifier.
    static bool validateFileType(const std::string& path, std::string_view type);
    // The path when it is free, else the first free "name N.ext" from 2 on.
    static std::string getNewNameIfExisted(const std::string& path);
    // An archive file: no folder, none of the document and disk-image formats that are zip or
    // image containers inside ("xlsx", "docx", "pptx", "dmg", "iso", "pkg", "apk", exactly as
    // written), and an archive or zip archive by type.
    static bool isCompressionFile(const std::string& path);
    // True for an empty list.
    static bool allFileIsCompressionFile(const std::vector<std::string>& paths);

    // The 16 x 16 point icons of menu items, kept in the app-group container by the settings
    // window; nothing when the file is missing, is no image, or the name would leave its folder.
    static std::optional<platform::ui::Image> getImageWithFunctionName(const std::string& name);
    static std::optional<platform::ui::Image> getImageWithOthersMenuItemName(
        const std::string& name);
    // The application bundle's named image at 16 x 16 points; nothing when there is none.
    static std::optional<platform::ui::Image> getImageAppName(const std::string& name);

    // "Open in " (localized) and the application named after it in the action: the installed
    // application's display name without extension, or the name as written when none is
    // installed.
    static std::string getOpenInDisplayNameWithAction(const std::string& action);

    // Has Finder show the folder in a window; returns once the open tool has exited.
    static void openFinderWindowWithPath(const std::string& path);
};

}  // namespace menuvia
