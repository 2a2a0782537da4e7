#pragma once

// URLs as the system exchanges them: file URLs ("file:///Users/x/a%20b.txt"), file-reference
// URLs that name an item by its identity on its volume ("file:///.file/id=<device>.<inode>") and
// so keep naming it after a rename or a move within its file system, and any other URL text
// (web links), kept as given.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Url;
namespace sim::fs {
Url grantSecurityScope(Url url);
}

class Url {
  public:
    Url() = default;  // not a URL: isValid() is false

    // The file URL of a POSIX path, percent-encoded; a folder's URL ends with "/" (the item is
    // looked at to know). A relative path is taken from the current folder. An empty path or
    // one holding a NUL byte gives an invalid URL.
    static Url fileUrl(std::string_view path);
    static Url fileUrl(std::string_view path, bool isDirectory);

    // A URL from its text. Characters that may not stand in a URL (spaces, quotes, "|",
    // non-ASCII) are percent-encoded on the way in; text that is not a URL at all (empty, or
    // only a scheme) gives an invalid URL.
    static Url parse(std::string_view text);

    bool isValid() const { return !text_.empty(); }
    bool isFileUrl() const { return kind_ == Kind::FilePath || kind_ == Kind::FileReference; }
    bool isFileReferenceUrl() const { return kind_ == Kind::FileReference; }

    const std::string& string() const { return text_; }  // the absolute string
    std::string scheme() const;                          // lower case; "" when none

    // The POSIX path of a file URL, without a trailing "/" (except the root). For a
    // file-reference URL the item's current path, found anew at each call; "" when the item no
    // longer exists. Any other URL has no path: "".
    std::string path() const;
    std::string lastPathComponent() const;
    std::string pathExtension() const;

    // The file-reference URL of the item this file URL names; nullopt when it names nothing
    // that exists (or is not a file URL).
    std::optional<Url> fileReferenceUrl() const;
    // The file URL of the item's current path (a file URL gives itself); nullopt when a
    // reference names nothing that exists any more.
    std::optional<Url> filePathUrl() const;

    // Security-scoped access for a URL resolved from a security-scoped bookmark. Other URLs
    // carry no scope: start returns false and changes nothing.
    bool hasSecurityScope() const { return securityScoped_; }
    bool startAccessingSecurityScopedResource() const;
    void stopAccessingSecurityScopedResource() const;

    friend bool operator==(const Url& a, const Url& b) { return a.text_ == b.text_; }

  private:
    enum class Kind { None, FilePath, FileReference, Other };
    friend Url sim::fs::grantSecurityScope(Url url);

    std::string text_;
    Kind kind_ = Kind::None;
    std::string filePath_;  // decoded path of a FilePath URL
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    bool securityScoped_ = false;
};

}  // namespace platform
