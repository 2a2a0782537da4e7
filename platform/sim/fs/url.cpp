/*
 * Builds and takes apart URLs, with two local forms: a file path form that keeps the decoded
 * absolute path, and a reference form "/.file/id=<device>.<inode>" that names an item by its
 * identity and is turned back into a path on every path() call. parse() percent-encodes disallowed
 * characters and finds the scheme. Only "file" URLs with an empty or localhost host and an
 * absolute path get a file kind; other text with a scheme and something after it stays as Other,
 * keeping its text. fileReferenceUrl() passes the identity and path to rememberItem before it
 * builds the reference. The security-scoped flag is carried through both conversions and gates
 * startAccessing and stopAccessing.
 */
#include "platform/url.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/fs.h"
#include "platform/path.h"
#include "platform/sandbox.h"
#include "platform/sim/fs/identity.h"
#include "platform/sim/fs/percent_encoding.h"
#include "platform/sim/fs/posix.h"

namespace platform {
namespace {

// The path a reference URL carries. parse() recognises it, and fileReferenceUrl() writes it
// followed by the device and inode in decimal.
constexpr std::string_view kReferencePrefix = "/.file/id=";

std::string lowercase(std::string_view text) {
    std::string out(text);
    // ASCII only and independent of locale: any byte outside A-Z, including UTF-8 bytes, passes
    // unchanged.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return out;
}

// The length of the scheme when text begins with one followed by ":", else 0.
std::size_t schemeLength(std::string_view text) {
    auto isAsciiLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (text.empty() || !isAsciiLetter(text.front())) {
        return 0;
    }
    // The first character must be a letter and a ':' must come before any other character.
    // "HTTP:x" gives 4 and "a:" gives 1. "/tmp/a:b" and "my file:x" give 0, as does text with no
    // ':' at all.
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':') {
            return i;
        }
        if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
            return 0;
        }
    }
    return 0;
}

bool parseNumber(std::string_view text, std::uint64_t& out) {
    if (text.empty()) {
        return false;
    }
    // from_chars takes no sign or leading space and fails on overflow. The end check rejects
    // trailing text, so "12x" fails.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

std::string withoutTrailingSlashes(std::string path) {
    // A lone "/" is kept so the root stays a path; "/a//" becomes "/a".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The decoded path of a file URL's text after "file:", or nullopt when it names no local path.
std::optional<std::string> localPathOf(std::string_view rest) {
    // "//localhost/x" and "///x" both leave "/x". The host is lowercased before the comparison, so
    // "LOCALHOST" is also accepted, and any other host gives nullopt. When no '/' follows the
    // host, rest ends up empty and fails the absolute path check.
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t end = std::min(rest.find('/'), rest.size());
        const std::string host = lowercase(rest.substr(0, end));
        if (!host.empty() && host != "localhost") {
            return std::nullopt;
        }
        rest.remove_prefix(end);
    }
    // The query and fragment are cut off before decoding, so an encoded "%3F" stays in the path as
    // '?'.
    rest = rest.substr(0, std::min(rest.find_first_of("?#"), rest.size()));
    if (!rest.starts_with("/")) {
        return std::nullopt;
    }
    std::string decoded = sim::fs::decodePercent(rest);
    // A decoded "%00" is refused because a path holding NUL cannot be handed intact to C string
    // APIs.
    if (decoded.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return decoded;
}

// "/.file/id=<device>.<inode>" with an optional trailing "/".
bool parseReference(std::string_view path, std::uint64_t& device, std::uint64_t& inode) {
    // "/.file/id=5.42/" gives device 5 and inode 42. "/.file/id=5" has no dot and fails.
    // "/.file/id=5.4.2" fails because "4.2" is not a number.
    if (!path.starts_with(kReferencePrefix)) {
        return false;
    }
    path.remove_prefix(kReferencePrefix.size());
    if (path.ends_with("/")) {
        path.remove_suffix(1);
    }
    const std::size_t dot = path.find('.');
    return dot != std::string_view::npos && parseNumber(path.substr(0, dot), device) &&
           parseNumber(path.substr(dot + 1), inode);
}

}  // namespace

namespace sim::fs {

Url grantSecurityScope(Url url) {
    // The flag that startAccessing and stopAccessingSecurityScopedResource require before they do
    // anything.
    url.securityScoped_ = true;
    return url;
}

}  // namespace sim::fs

Url Url::fileUrl(std::string_view path) {
    // An empty path or one holding NUL gives an empty Url. Otherwise the path is made absolute and
    // the file system is asked whether it is a folder, which decides the trailing slash.
    if (path.empty() || path.find('\0') != std::string_view::npos) {
        return {};
    }
    const std::string absolute = sim::fs::absolutePath(std::string(path));
    return fileUrl(absolute, fs::isDirectory(absolute));
}

Url Url::fileUrl(std::string_view path, bool isDirectory) {
    if (path.empty() || path.find('\0') != std::string_view::npos) {
        return {};
    }
    Url url;
    url.filePath_ = withoutTrailingSlashes(sim::fs::absolutePath(std::string(path)));
    url.text_ = "file://" + sim::fs::encodePath(url.filePath_);
    if (isDirectory && url.text_.back() != '/') {
        url.text_ += '/';
    }
    url.kind_ = Kind::FilePath;
    return url;
}

Url Url::parse(std::string_view text) {
    Url url;
    // Encoding happens first, so text_ and every check below see the encoded form.
    const std::string normalized = sim::fs::encodeDisallowed(text);
    const std::size_t scheme = schemeLength(normalized);
    // Empty text, and text that is only a scheme such as "file:", leave the default Url with no
    // text.
    if (normalized.empty() || (scheme > 0 && scheme + 1 == normalized.size())) {
        return url;
    }
    url.text_ = normalized;
    url.kind_ = Kind::Other;
    // Text without a scheme, or with a scheme other than "file", compared without regard to case,
    // is kept as Other with its text only.
    if (scheme == 0 || lowercase(std::string_view(normalized).substr(0, scheme)) != "file") {
        return url;
    }
    const auto local = localPathOf(std::string_view(normalized).substr(scheme + 1));
    if (!local) {
        return url;
    }
    // The reference form is tried first. A reference leaves filePath_ empty, and only the path
    // form has its trailing slashes stripped.
    if (parseReference(*local, url.device_, url.inode_)) {
        url.kind_ = Kind::FileReference;
    } else {
        url.kind_ = Kind::FilePath;
        url.filePath_ = withoutTrailingSlashes(*local);
    }
    return url;
}

std::string Url::scheme() const {
    // Returns an empty string when the text has no scheme.
    const std::size_t length = schemeLength(text_);
    return lowercase(std::string_view(text_).substr(0, length));
}

std::string Url::path() const {
    switch (kind_) {
        case Kind::FilePath:
            return filePath_;
        case Kind::FileReference:
            // Resolved again on every call, giving "" when the item cannot be located.
            // lastPathComponent and pathExtension therefore resolve it again each time.
            return sim::fs::locateItem({device_, inode_, 0}, "").value_or("");
        case Kind::None:
        case Kind::Other:
            break;
    }
    return {};
}

std::string Url::lastPathComponent() const {
    return path::lastComponent(path());
}

std::string Url::pathExtension() const {
    return path::extension(path());
}

std::optional<Url> Url::fileReferenceUrl() const {
    if (kind_ == Kind::FileReference) {
        return *this;
    }
    if (kind_ != Kind::FilePath) {
        return std::nullopt;
    }
    // Gives nullopt when the path has no identity, for example a missing item. Unlike fileUrl, the
    // reference text has no trailing slash, even for a folder.
    const auto identity = sim::fs::identityAt(filePath_);
    if (!identity) {
        return std::nullopt;
    }
    sim::fs::rememberItem(*identity, filePath_);
    Url reference;
    reference.text_ = "file://" + std::string(kReferencePrefix) + std::to_string(identity->device) +
                      "." + std::to_string(identity->inode);
    reference.kind_ = Kind::FileReference;
    reference.device_ = identity->device;
    reference.inode_ = identity->inode;
    reference.securityScoped_ = securityScoped_;
    return reference;
}

std::optional<Url> Url::filePathUrl() const {
    if (kind_ == Kind::FilePath) {
        return *this;
    }
    if (kind_ != Kind::FileReference) {
        return std::nullopt;
    }
    const std::string current = path();
    if (current.empty()) {
        return std::nullopt;
    }
    // Rebuilt through fileUrl(path), which asks the file system again whether the item is a
    // folder. A reference whose item cannot be located gives nullopt.
    Url url = fileUrl(current);
    url.securityScoped_ = securityScoped_;
    return url;
}

bool Url::startAccessingSecurityScopedResource() const {
    // Returns false without the scope flag or when no path can be found. Stop applies the same two
    // conditions and returns nothing.
    if (!securityScoped_) {
        return false;
    }
    const std::string current = path();
    return !current.empty() && startAccessing(current);
}

void Url::stopAccessingSecurityScopedResource() const {
    if (!securityScoped_) {
        return;
    }
    if (const std::string current = path(); !current.empty()) {
        stopAccessing(current);
    }
}

}  // namespace platform
