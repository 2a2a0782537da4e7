#pragma once

// The outcome of a file operation: success, a value, or an error with a code and a message in
// the platform's manner. No file operation throws; callers that ignore errors simply do not
// look at them.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace platform::fs {

enum class ErrorCode {
    NoSuchFile,         // ENOENT: the item (or a folder on its way) does not exist
    FileExists,         // EEXIST: an item with the same name already exists
    NoPermission,       // EACCES: the file permissions refuse it
    NotPermitted,       // EPERM: refused by the sandbox or by the owner rules
    NotADirectory,      // ENOTDIR
    IsADirectory,       // EISDIR
    DirectoryNotEmpty,  // ENOTEMPTY
    ReadOnlyVolume,     // EROFS
    NoSpace,            // ENOSPC, EDQUOT
    InvalidArgument,    // EINVAL, ENAMETOOLONG, ELOOP, a NUL byte in a path, a folder into itself
    Unsupported,        // ENOTSUP: the file system cannot do it
    CorruptData,        // data handed in (a bookmark) is not in the expected form
    Other,              // anything else; posixCode says what
};

struct Error {
    ErrorCode code = ErrorCode::Other;
    int posixCode = 0;  // the errno value behind the error, 0 when there is none
    std::string path;   // the item the operation was about
    std::string message;

    const std::string& localizedDescription() const { return message; }
};

// Builds an error whose message reads like the platform's: "“name” couldn’t be copied because
// an item with the same name already exists." The verb is a past participle ("copied").
Error makeError(ErrorCode code, int posixCode, const std::string& path, const std::string& verb);
Error errorFromErrno(int posixCode, const std::string& path, const std::string& verb);
ErrorCode errorCodeForErrno(int posixCode);

// Success or an error.
class [[nodiscard]] Status {
  public:
    Status() = default;
    Status(Error error) : error_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only meaningful when !ok().
    const Error& error() const { return *error_; }

  private:
    std::optional<Error> error_;
};

// A value or an error.
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : storage_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
    Result(Error error) : storage_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

    bool ok() const { return storage_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only meaningful when ok().
    const T& value() const& { return std::get<0>(storage_); }
    T& value() & { return std::get<0>(storage_); }
    T&& value() && { return std::get<0>(std::move(storage_)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }

    // Only meaningful when !ok().
    const Error& error() const { return std::get<1>(storage_); }

    Status status() const { return ok() ? Status() : Status(error()); }

  private:
    std::variant<T, Error> storage_;
};

}  // namespace platform::fs
