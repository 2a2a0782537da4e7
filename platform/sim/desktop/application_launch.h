#pragma once

// Launching and activating applications, and handing them documents.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/workspace.h"

namespace platform::sim {

// An installed application by bundle path, or by name ("Name" or "Name.app").
std::optional<InstalledApplication> resolveApplication(const std::string& nameOrPath);
std::optional<InstalledApplication> applicationWithBundleIdentifier(const std::string& identifier);
// The installed application that handles such a file; nothing when none claims it.
std::optional<InstalledApplication> defaultApplicationForFile(const std::string& path);

// Whether the application takes folders as documents: Finder, and applications whose document
// types claim folders ("public.folder" or "public.directory" among "LSItemContentTypes", or the
// type code "fold").
bool opensFolders(const InstalledApplication& application);

// Launches the application, or activates it when it runs (unless a new instance is asked for),
// recording each document as opened with it and handing it over. The pid, or nothing when it
// could not be started.
std::optional<std::int32_t> openWithApplication(const InstalledApplication& application,
                                                const LaunchOptions& options,
                                                const std::vector<std::string>& documents);

// Records items that no application took (a file without a default application, a URL of a
// scheme nobody handles).
void recordOpenedWithoutApplication(const std::string& item);

}  // namespace platform::sim
