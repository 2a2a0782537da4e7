#pragma once

// One system service of a terminal application that opens a folder ("New Terminal at Folder"
// and its siblings), and the table of those services that the context menu's terminal items
// choose from.

#include <optional>
#include <string>
#include <vector>

namespace menuvia {

// A row of the table. Only serviceName and identifier drive behaviour; the application name and
// the description are carried for display.
class TerminalService {
  public:
    TerminalService(std::string applicationName, std::string serviceDescription,
                    std::string serviceName, std::string identifier);
    static TerminalService serviceWithApplicationName(std::string applicationName,
                                                      std::string serviceDescription,
                                                      std::string serviceName,
                                                      std::string identifier);

    // "<TerminalService: self.applicationName=…, self.serviceDescription=…,
    // self.serviceName=…, self.identifier=…>"
    std::string description() const;

    // The application that provides the service ("Terminal", "iTerm2").
    const std::string& applicationName() const { return applicationName_; }
    void setApplicationName(std::string name) { applicationName_ = std::move(name); }
    // A short description ("Open Terminal Tab", …).
    const std::string& serviceDescription() const { return serviceDescription_; }
    void setServiceDescription(std::string text) { serviceDescription_ = std::move(text); }
    // The service's name in the Services menu: the name it is performed by.
    const std::string& serviceName() const { return serviceName_; }
    void setServiceName(std::string name) { serviceName_ = std::move(name); }
    // The name by which callers choose the row.
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

    bool operator==(const TerminalService&) const = default;

  private:
    std::string applicationName_;
    std::string serviceDescription_;
    std::string serviceName_;
    std::string identifier_;
};

// The two terminals of the table: their bundle identifiers and the identifiers of their rows,
// which the context menu's terminal items name.
inline constexpr const char* kTerminalBundleIdentifier = "com.apple.Terminal";
inline constexpr const char* kTerminalTabService = "com.apple.terminal.tab";
inline constexpr const char* kTerminalWindowService = "com.apple.terminal.window";
inline constexpr const char* kITerm2BundleIdentifier = "com.googlecode.iterm2";
inline constexpr const char* kITerm2TabService = "com.googlecode.iterm2.tab";
inline constexpr const char* kITerm2WindowService = "com.googlecode.iterm2.window";

// The services of Terminal and iTerm2. Holds no state: the table is built afresh at every read,
// so an iTerm2 installed or removed while the application runs is seen at the next lookup.
class TerminalServiceRegistry {
  public:
    static TerminalServiceRegistry& sharedInstance();

    // The two Terminal rows (tab, window), then the two iTerm2 rows (tab, window) while iTerm2
    // is installed.
    std::vector<TerminalService> services() const;
    // The first row whose identifier equals the argument exactly.
    std::optional<TerminalService> activeService(const std::string& identifier) const;

    // Performs the service with the folder's path on a pasteboard of its own. Nothing for a
    // path that is not an existing folder; a service that cannot be performed is logged.
    void executeServiceNamed(const std::string& serviceName, const std::string& path) const;
    // The row's service at the path; an identifier without a row performs nothing (logged).
    void executeServiceAtPath(const std::string& path, const std::string& identifier) const;

  private:
    TerminalServiceRegistry() = default;
};

}  // namespace menuvia
