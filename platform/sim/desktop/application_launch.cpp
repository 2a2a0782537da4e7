/*
 * Finds applications by path, name, bundle identifier or file extension, and opens documents with
 * them against the session state. Matching a file reads each bundle's CFBundleDocumentTypes,
 * looking for a listed extension, "*", or a content type the file's type conforms to.
 * openWithApplication records every document as opened. It then hands the documents to Finder,
 * starts a new process, or activates the running instance and sends it the paths in a message.
 * Each non-Finder application opened is also registered with the session, so later scans list it.
 */
#include "platform/sim/desktop/application_launch.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string_view>

#include "platform/bundle.h"
#include "platform/fs.h"
#include "platform/log.h"
#include "platform/path.h"
#include "platform/sim/desktop/app_registry.h"
#include "platform/sim/desktop/applications.h"
#include "platform/sim/desktop/finder_model.h"
#include "platform/sim/desktop/launcher.h"
#include "platform/sim/desktop/processes.h"
#include "platform/sim/desktop/state_store.h"
#include "platform/types.h"

namespace platform::sim {
namespace {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool claimsFile(const Value& documentType, const std::string& extension) {
    const auto& extensions = documentType["CFBundleTypeExtensions"];
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        // Extensions are compared in lowercase on both sides; callers pass the file's extension
        // already lowercased.
        const auto claimed = lowercase(extensions.at(i).stringValue().value_or(""));
        if (claimed == extension || claimed == "*") {
            return true;
        }
    }
    const auto fileType = types::preferredIdentifierForExtension(extension);
    const auto& contentTypes = documentType["LSItemContentTypes"];
    // Testing fileType in the condition skips the content-type check entirely when the extension
    // maps to no type identifier.
    for (std::size_t i = 0; fileType && i < contentTypes.size(); ++i) {
        if (auto type = contentTypes.at(i).stringValue();
            type && types::conformsTo(*fileType, *type)) {
            return true;
        }
    }
    return false;
}

bool handlesFile(const InstalledApplication& application, const std::string& extension) {
    const auto bundle = Bundle::atPath(application.path);
    if (!bundle) {
        return false;
    }
    const auto& documentTypes = bundle->infoValue("CFBundleDocumentTypes");
    for (std::size_t i = 0; i < documentTypes.size(); ++i) {
        if (claimsFile(documentTypes.at(i), extension)) {
            return true;
        }
    }
    return false;
}

// True when any string entry of the list equals any of the texts; entries that are not strings are
// ignored.
bool listHolds(const Value& list, std::initializer_list<std::string_view> texts) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto text = list.at(i).stringValue();
        for (const auto wanted : texts) {
            if (text && *text == wanted) {
                return true;
            }
        }
    }
    return false;
}

std::string displayName(const InstalledApplication& application) {
    const auto bundle = Bundle::atPath(application.path);
    const auto name = bundle ? bundle->displayName() : std::string();
    // With no readable bundle, or an empty display name, the name from the installed list is used.
    return name.empty() ? application.name : name;
}

const ApplicationEntry* runningInstance(const SessionState& state,
                                        const InstalledApplication& application) {
    for (const auto& entry : state.applications) {
        // An empty identifier never matches, so applications without one are matched by bundle
        // path alone; the first matching entry wins.
        const bool sameIdentifier = !application.bundleIdentifier.empty() &&
                                    entry.bundleIdentifier == application.bundleIdentifier;
        if (sameIdentifier || entry.bundlePath == application.path) {
            return &entry;
        }
    }
    return nullptr;
}

// A folder opens its own window, while a file opens its containing folder with the file selected;
// /a/b.txt opens /a with b.txt selected. Finder then becomes frontmost.
void handToFinder(SessionState& state, const std::vector<std::string>& documents) {
    ensureFinderRuns(state);
    for (const auto& document : documents) {
        if (platform::fs::isDirectory(document)) {
            openFolderWindow(state, document);
        } else {
            const auto window = openFolderWindow(state, path::deletingLastComponent(document));
            findFinderWindow(state, window)->selection = {path::lastComponent(document)};
        }
    }
    state.frontmostPid = state.finder.pid;
}

std::optional<std::int32_t> startInstance(SessionState& state,
                                          const InstalledApplication& application,
                                          const LaunchOptions& options,
                                          const std::vector<std::string>& documents) {
    auto arguments = options.arguments;
    // Documents follow the caller's arguments on the launched program's command line.
    arguments.insert(arguments.end(), documents.begin(), documents.end());
    const auto launched = launchDetached(application.executablePath, arguments);
    // A pid of 0 marks a failed launch, with launched.error giving the reason.
    if (launched.pid == 0) {
        log::error("cannot launch {}: {}", application.path, launched.error);
        return std::nullopt;
    }
    // A program that ended at once is no running application, but it was launched.
    if (auto startTime = processStartTime(launched.pid)) {
        addApplication(state,
                       {launched.pid, *startTime, application.bundleIdentifier,
                        displayName(application), application.path, application.executablePath});
        if (options.activate) {
            activate(state, launched.pid);
        }
    }
    return launched.pid;
}

}  // namespace

std::optional<InstalledApplication> resolveApplication(const std::string& nameOrPath) {
    // Any slash makes the argument a path. Finder's path is matched after standardizing, since
    // Finder has no bundle to describe.
    if (nameOrPath.find('/') != std::string::npos) {
        if (path::standardized(nameOrPath) == kFinderBundlePath) {
            return finderApplication();
        }
        return describeApplication(nameOrPath);
    }
    std::string name = nameOrPath;
    // The length check keeps a name of just ".app" as it is instead of emptying it.
    if (name.size() > 4 && name.ends_with(".app")) {
        name.resize(name.size() - 4);
    }
    const auto all = installedApplications();
    // An exact match anywhere in the list beats a case-insensitive one. For "safari", an entry
    // named "safari" wins over an earlier "Safari".
    for (const bool ignoringCase : {false, true}) {
        for (const auto& application : all) {
            const bool same = ignoringCase ? lowercase(application.name) == lowercase(name)
                                           : application.name == name;
            if (same) {
                return application;
            }
        }
    }
    return std::nullopt;
}

std::optional<InstalledApplication> applicationWithBundleIdentifier(const std::string& identifier) {
    for (const auto& application : installedApplications()) {
        // An empty identifier matches nothing, not even applications that have no identifier.
        if (!identifier.empty() && application.bundleIdentifier == identifier) {
            return application;
        }
    }
    return std::nullopt;
}

std::optional<InstalledApplication> defaultApplicationForFile(const std::string& path) {
    const auto extension = lowercase(path::extension(path));
    // A file without an extension has no default application.
    if (extension.empty()) {
        return std::nullopt;
    }
    for (const auto& application : installedApplications()) {
        // Finder is never chosen; the first other application in scan order that claims the
        // extension wins.
        if (application.bundleIdentifier != kFinderBundleIdentifier &&
            handlesFile(application, extension)) {
            return application;
        }
    }
    return std::nullopt;
}

bool opensFolders(const InstalledApplication& application) {
    if (application.bundleIdentifier == kFinderBundleIdentifier) {
        return true;
    }
    const auto bundle = Bundle::atPath(application.path);
    if (!bundle) {
        return false;
    }
    const auto& documentTypes = bundle->infoValue("CFBundleDocumentTypes");
    for (std::size_t i = 0; i < documentTypes.size(); ++i) {
        const auto& type = documentTypes.at(i);
        if (listHolds(type["LSItemContentTypes"], {"public.folder", "public.directory"}) ||
            listHolds(type["CFBundleTypeOSTypes"], {"fold"})) {
            return true;
        }
    }
    return false;
}

std::optional<std::int32_t> openWithApplication(const InstalledApplication& application,
                                                const LaunchOptions& options,
                                                const std::vector<std::string>& documents) {
    return withSession([&](SessionState& state, SessionEffects& effects) {
        for (const auto& document : documents) {
            // Documents are recorded before anything is launched, so they appear as opened even
            // when the start fails.
            state.opened.push_back({document, application.name, application.bundleIdentifier});
        }
        if (application.bundleIdentifier == kFinderBundleIdentifier) {
            handToFinder(state, documents);
            // Finder is never launched or registered here; handToFinder has ensured it runs, and
            // its pid is returned.
            return std::optional<std::int32_t>(state.finder.pid);
        }
        // Registering before the start lets later scans list this bundle even when it lies outside
        // the Applications folders.
        rememberApplication(state, application.path);
        const auto* running = runningInstance(state, application);
        // With newInstance, another process starts even when one runs, and the documents go on its
        // command line instead of in a message.
        if (running == nullptr || options.newInstance) {
            return startInstance(state, application, options, documents);
        }
        const auto pid = running->pid;
        if (options.activate) {
            activate(state, pid);
        }
        // A running instance gets the documents as a message to its pid, with userInfo {paths:
        // [...]}; with no documents, only activation happens.
        if (!documents.empty()) {
            Value paths;
            for (const auto& document : documents) {
                paths.append(document);
            }
            Value userInfo;
            userInfo.set("paths", std::move(paths));
            effects.send(kOpenDocumentsMessage, std::move(userInfo), pid);
        }
        return std::optional<std::int32_t>(pid);
    });
}

void recordOpenedWithoutApplication(const std::string& item) {
    withSession([&](SessionState& state, SessionEffects&) {
        // An empty application name and identifier mark an item no application took.
        state.opened.push_back({item, {}, {}});
    });
}

}  // namespace platform::sim
