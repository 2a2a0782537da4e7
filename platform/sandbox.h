#pragma once

// The application sandbox. A process that entered it may read and write only inside its own
// container, its app-group containers, its temporary folder and the folders it started
// security-scoped access to; it may read its Application Scripts folder, its own bundle and the
// system's read-only locations. Every operation of the fs module checks this before touching
// the disk and fails with ErrorCode::NotPermitted (EPERM, "Operation not permitted") when
// refused, changing nothing.
//
// Metadata stays readable everywhere, as in the real sandbox: whether an item exists, its type,
// size, dates, permissions and flags. Listing a folder, reading a file and every change need
// access. Paths are compared after symbolic links and ".." are resolved, so a link inside a
// scope that points outside leads nowhere.
//
// Processes start outside the sandbox; the bundle module calls enterSandbox at start when the
// program's Info.plist asks for it. A fresh session (platform::resetSession) leaves it.

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct SandboxProfile {
    std::string bundleIdentifier;
    std::vector<std::string> appGroups;
};

void enterSandbox(const SandboxProfile& profile);
bool isSandboxed();
// The profile of the sandbox this process is in; nullopt outside.
std::optional<SandboxProfile> sandboxProfile();

// Security-scoped access to a file or folder and everything below it. Counted: each start
// needs its own stop. The system's code reaches these through a URL resolved from a
// security-scoped bookmark (Url::startAccessingSecurityScopedResource); the open and save
// panels call startAccessing for what the user chose, as the real ones do. Returns false when
// the path is empty or not absolute.
bool startAccessing(const std::string& path);
void stopAccessing(const std::string& path);

// Another read-only location for this process (for platform modules: the applications folder
// of the session, resource folders). Ignored outside the sandbox.
void allowReading(const std::string& path);

// Work that another program of the simulated desktop does (Finder pasting files, for example)
// runs in whichever process posted the event; while an exemption lives, file operations on
// this thread are not checked. For platform modules only: the system's own code never uses it.
class SandboxExemption {
  public:
    SandboxExemption();
    ~SandboxExemption();
    SandboxExemption(const SandboxExemption&) = delete;
    SandboxExemption& operator=(const SandboxExemption&) = delete;
};

// Child processes inherit the sandbox, as on the original platform. The task module hands every
// program it starts this process's confinement, its started scopes included, in one environment
// entry (nullopt outside the sandbox, and then no such entry reaches the child); a tool that
// touches user files calls enterInheritedSandbox first thing, and from then on it may do
// exactly what its parent could at the time it was started.
inline constexpr const char* kInheritedSandboxVariable = "MENUVIA_INHERITED_SANDBOX";
std::optional<std::string> sandboxForChildren();
// Enters the sandbox described by kInheritedSandboxVariable, if set. A description that cannot
// be read confines the process to nothing at all rather than leaving it free.
void enterInheritedSandbox();

// What the sandbox would allow for a path now (always true outside the sandbox).
bool sandboxAllowsReading(const std::string& path);
bool sandboxAllowsWriting(const std::string& path);

}  // namespace platform
