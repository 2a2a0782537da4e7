/*
 * Maps errno values to ErrorCode and builds Error values that carry the code, the raw errno, the
 * path and a readable message. errorFromErrno classifies first and then goes through makeError, so
 * every message has the same shape: the quoted last component, the verb, and a reason chosen by
 * code. Only ErrorCode::Other falls back to strerror of the raw value.
 */
#include <cerrno>
#include <cstring>

#include "platform/fs_error.h"
#include "platform/path.h"

namespace platform::fs {
namespace {

// posixCode matters only for Other. Every other code has fixed wording, so ELOOP and ENAMETOOLONG
// both read as an invalid name or request.
std::string reasonFor(ErrorCode code, int posixCode) {
    switch (code) {
        case ErrorCode::NoSuchFile:
            return "because there is no such file";
        case ErrorCode::FileExists:
            return "because an item with the same name already exists";
        case ErrorCode::NoPermission:
            return "because you don’t have permission to access it";
        case ErrorCode::NotPermitted:
            return "because the operation is not permitted";
        case ErrorCode::NotADirectory:
            return "because a part of its path is not a folder";
        case ErrorCode::IsADirectory:
            return "because it is a folder";
        case ErrorCode::DirectoryNotEmpty:
            return "because the folder is not empty";
        case ErrorCode::ReadOnlyVolume:
            return "because the volume is read only";
        case ErrorCode::NoSpace:
            return "because there isn’t enough space";
        case ErrorCode::InvalidArgument:
            return "because the name or the request is not valid";
        case ErrorCode::Unsupported:
            return "because the volume does not support it";
        case ErrorCode::CorruptData:
            return "because the data isn’t in the correct format";
        case ErrorCode::Other:
            break;
    }
    return std::string("because of an error (") + std::strerror(posixCode) + ")";
}

}  // namespace

ErrorCode errorCodeForErrno(int posixCode) {
    switch (posixCode) {
        case ENOENT:
            return ErrorCode::NoSuchFile;
        case EEXIST:
            return ErrorCode::FileExists;
        case EACCES:
            return ErrorCode::NoPermission;
        case EPERM:
            return ErrorCode::NotPermitted;
        case ENOTDIR:
            return ErrorCode::NotADirectory;
        case EISDIR:
            return ErrorCode::IsADirectory;
        case ENOTEMPTY:
            return ErrorCode::DirectoryNotEmpty;
        case EROFS:
            return ErrorCode::ReadOnlyVolume;
        case ENOSPC:
        // Running over a quota is reported the same as running out of space.
        case EDQUOT:
            return ErrorCode::NoSpace;
        case EINVAL:
        case ENAMETOOLONG:
        case ELOOP:
            return ErrorCode::InvalidArgument;
        case ENOTSUP:
            return ErrorCode::Unsupported;
        default:
            return ErrorCode::Other;
    }
}

Error makeError(ErrorCode code, int posixCode, const std::string& path, const std::string& verb) {
    std::string name = path::lastComponent(path);
    // When the path yields no last component, the whole path is quoted instead.
    if (name.empty()) {
        name = path;
    }
    Error error;
    error.code = code;
    error.posixCode = posixCode;
    error.path = path;
    // Example: code NoSuchFile, path /x/a.txt and verb "opened" give “a.txt” couldn’t be opened
    // because there is no such file.
    error.message = "“" + name + "” couldn’t be " + verb + " " + reasonFor(code, posixCode) + ".";
    return error;
}

Error errorFromErrno(int posixCode, const std::string& path, const std::string& verb) {
    return makeError(errorCodeForErrno(posixCode), posixCode, path, verb);
}

}  // namespace platform::fs
