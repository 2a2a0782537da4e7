#pragma once

// GrantKeeper: the broker through which every file command reaches user files inside the
// sandbox. It finds a stored grant (a security-scoped bookmark) that covers a path, or asks the
// user for one in an open panel, starts access to the granted item and runs the caller's block.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/object.h"
#include "platform/url.h"
#include "platform/value.h"

namespace menuvia {

// The interface between GrantKeeper and a grant store.
class GrantKeeperProtocol {
  public:
    virtual ~GrantKeeperProtocol() = default;
    virtual std::optional<platform::Data> bookmarkDataForURL(const platform::Url& url) = 0;
    virtual void setBookmarkData(const platform::Data& data, const platform::Url& url) = 0;
    virtual void clearBookmarkDataForURL(const platform::Url& url) = 0;
};

class GrantKeeper : public std::enable_shared_from_this<GrantKeeper>,
                    public platform::ui::ActionTarget {
  public:
    using AccessBlock = std::function<void()>;
    using GrantBlock =
        std::function<void(const platform::Url& granted, const std::optional<platform::Data>&)>;

    // The action of the access panel's "Authority Root" button.
    static constexpr std::string_view kAuthorityRootAction = "authorityRootDirectoryButtonClick:";

    // messageFormat's one "%@" is replaced by the application's name.
    static std::shared_ptr<GrantKeeper> fileAccessWithMessage(const std::string& messageFormat);
    explicit GrantKeeper(const std::string& messageFormat);  // initWithMessage
    ~GrantKeeper() override;
    GrantKeeper(const GrantKeeper&) = delete;
    GrantKeeper& operator=(const GrantKeeper&) = delete;

    // Runs block with access to path (asking the user when no grant covers it); true when
    // access was obtained and the block ran. The block runs on the calling thread before this
    // returns.
    bool accessFilePath(const std::string& path, bool persistPermission, const AccessBlock& block);
    bool accessFilePath(const std::string& path, const AccessBlock& block, bool persistPermission);
    bool accessFileURL(const platform::Url& url, bool persistPermission, const AccessBlock& block);
    bool accessFileURL(const platform::Url& url, const AccessBlock& block, bool persistPermission);
    bool requestAccessPermissionsForFileURL(const platform::Url& url, bool persistPermission,
                                            const GrantBlock& block);
    bool requestAccessPermissionsForFilePath(const std::string& path, bool persistPermission,
                                             const GrantBlock& block);

    // Runs the access panel for url (on the main thread, waiting for it from any other);
    // the item the user chose, or nothing when the panel was cancelled.
    std::optional<platform::Url> askPermissionForURL(const platform::Url& url);
    // Makes a security-scoped bookmark of url and hands it to the grant store.
    std::optional<platform::Data> persistPermissionURL(const platform::Url& url);
    std::optional<platform::Data> persistPermissionPath(const std::string& path);
    void authorityRootDirectoryButtonClick();

    // nullptr selects defaultDelegate. The store is not owned.
    void setBookmarkPersistanceDelegate(GrantKeeperProtocol* store);
    GrantKeeperProtocol* bookmarkPersistanceDelegate() const { return store_; }
    GrantKeeperProtocol& defaultDelegate() const { return *defaultDelegate_; }

    bool respondsTo(std::string_view action) const override;
    bool performAction(std::string_view action, platform::ui::UiObject& sender) override;

    std::string title;
    std::string message;
    std::string prompt;

  private:
    // The grant in the store for url, resolved, or nothing; stale grants are renewed.
    struct StoredGrant {
        std::optional<platform::Url> url;  // nothing: the user must be asked
        std::optional<platform::Data> data;
    };
    StoredGrant storedGrant(const platform::Url& requested);
    std::string storedGrantPath(const platform::Url& requested, const platform::Data& found);

    std::unique_ptr<GrantKeeperProtocol> defaultDelegate_;
    GrantKeeperProtocol* store_ = nullptr;
};

}  // namespace menuvia
