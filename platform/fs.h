#pragma once

// The file manager: every file and folder the system touches goes through here, so the
// sandbox (platform/sandbox.h) sees it. Paths are POSIX paths (UTF-8 or any bytes but NUL).
// Nothing throws: queries answer false or nothing, operations return a Status or a Result
// whose error says what went wrong in the platform's words.
//
// Attributes the platform keeps beside the POSIX ones (the hidden flag, the extension-hidden
// flag, custom icons, a set creation date) are stored the way docs/platform-fs.md describes:
// user extended attributes where the file system has them, a hidden per-folder sidecar where it
// does not, and the folder's ".hidden" list for the hidden flag, which Linux file managers honour.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs_error.h"
#include "platform/value.h"

namespace platform::fs {

enum class ItemType { File, Directory, SymbolicLink, Other };

// ---- Queries on metadata (allowed everywhere, also inside the sandbox) ----

// Something exists at path; a symbolic link counts when its destination exists.
bool exists(const std::string& path);
// An entry with this name exists in its folder: a broken symbolic link counts too.
bool entryExists(const std::string& path);
// A folder exists at path (following symbolic links).
bool isDirectory(const std::string& path);
// The entry's own type (a symbolic link is SymbolicLink); nullopt when nothing is there.
std::optional<ItemType> itemType(const std::string& path);
// A folder that the platform presents as one item: an application or another bundle (its
// extension is one of app, bundle, framework, plugin, service, appex, kext, xpc, saver,
// prefPane, mdimporter, qlgenerator).
bool isBundle(const std::string& path);

// The process may read / write / run the item: the permission bits for this user and the
// sandbox both allow it.
bool isReadable(const std::string& path);
bool isWritable(const std::string& path);
bool isExecutable(const std::string& path);

struct Attributes {
    ItemType type = ItemType::Other;
    std::uint64_t size = 0;         // bytes (of the link itself for a symbolic link)
    std::uint32_t permissions = 0;  // the POSIX permission bits, e.g. 0644
    Date creationDate;              // a set creation date, else the birth time, else mtime
    Date modificationDate;
    bool extensionHidden = false;
    std::uint32_t ownerId = 0;
    std::uint32_t groupId = 0;
    bool ownedByCurrentUser = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// Attributes of the entry itself (a symbolic link is not followed).
Result<Attributes> attributes(const std::string& path);
Result<std::uint64_t> fileSize(const std::string& path);

// ---- Changes to attributes ----

struct AttributeChanges {
    std::optional<std::uint32_t> permissions;
    // Linux cannot set a birth time: a creation date is kept as the platform's own attribute
    // and reported by attributes() from then on.
    std::optional<Date> creationDate;
    std::optional<Date> modificationDate;
    std::optional<bool> extensionHidden;
};

// Applies each change given, in the order above; stops at the first failure.
Status setAttributes(const std::string& path, const AttributeChanges& changes);
Status setPermissions(const std::string& path, std::uint32_t permissions);

// The name a person sees for the item: its last component with ":" shown as "/" (the file
// system's form of a "/" typed into a name), without its extension when the extension is
// hidden. An item that does not exist gives its last component, shown the same way.
std::string displayName(const std::string& path);

// The extension-hidden flag. Reading an item that does not exist is an error.
Result<bool> isExtensionHidden(const std::string& path);
Status setExtensionHidden(const std::string& path, bool hidden);

// ---- The hidden flag ----

// Hidden from the file viewer: the name begins with "." (as on the platform, such an item stays
// hidden whatever the flag says), or the item is listed in its folder's ".hidden" file.
// False when nothing exists at path.
bool isHidden(const std::string& path);
// Adds the item's name to (or removes it from) its folder's ".hidden" list, atomically.
Status setHidden(const std::string& path, bool hidden);

// ---- Many items at once ----

// While one is open on a thread, the hidden flags that thread changes are gathered per folder:
// each folder's ".hidden" list is read at its first use and written once, when the outermost
// batch ends (other programs see the changes from then on; this thread sees them at once). A
// command that walks many items holds one, so that its cost grows with the items rather than
// with the items times the length of the list. Writing failures are logged. Each folder the
// thread acts in is also opened and placed once, at its first use, and held until the batch
// ends: the items after the first are checked against that place and acted on through it,
// without walking to the folder again. A folder the batch removes or moves away is looked for
// again at its path.
class ChangeBatch {
  public:
    ChangeBatch();
    ~ChangeBatch();
    ChangeBatch(const ChangeBatch&) = delete;
    ChangeBatch& operator=(const ChangeBatch&) = delete;
};

// ---- Custom icons (image data that follows the item through renames and moves) ----

bool hasCustomIcon(const std::string& path);
std::optional<Data> customIcon(const std::string& path);
Status setCustomIcon(const std::string& path, const Data& imageData);
Status removeCustomIcon(const std::string& path);  // no icon is not an error

// ---- Folders ----

// The names in a folder, sorted, without "." and ".." and without the files in which the
// platform keeps its own attributes (".hidden" and the attribute sidecar).
Result<std::vector<std::string>> contentsOfDirectory(const std::string& path);
// Every item below a folder, as paths relative to it, depth first in name order; symbolic links
// to folders are listed, not entered.
Result<std::vector<std::string>> subpaths(const std::string& path);

// Creates a folder. withIntermediates: also the missing folders on the way, and an existing
// folder is success. Without: the parent must exist and path must be free.
Status createDirectory(const std::string& path, bool withIntermediates = true);

// ---- Whole files ----

Result<Data> readFile(const std::string& path);
Result<std::string> readTextFile(const std::string& path);

enum class WriteMode {
    Replace,     // an existing file is replaced (keeping its permissions)
    CreateOnly,  // fails with FileExists when something is already there
};
// Written to a temporary file beside it and renamed into place: readers see the old contents
// or the new, never a part.
Status writeFile(const std::string& path, const Data& contents,
                 WriteMode mode = WriteMode::Replace);
Status writeFile(const std::string& path, std::string_view contents,
                 WriteMode mode = WriteMode::Replace);

// Streaming reads, for data too big to hold at once (digests).
class FileReader {
  public:
    static Result<FileReader> open(const std::string& path);
    ~FileReader();
    FileReader(FileReader&& other) noexcept;
    FileReader& operator=(FileReader&& other) noexcept;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Up to capacity bytes into buffer; 0 at the end of the file.
    Result<std::size_t> read(std::uint8_t* buffer, std::size_t capacity);
    // Up to capacity bytes from the offset, fewer only at the end of the file; the position
    // read() goes on from stays where it was.
    Result<std::size_t> readAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity);
    // The file's size now.
    Result<std::uint64_t> size() const;

  private:
    explicit FileReader(int fd, std::string path);
    int fd_ = -1;
    std::string path_;
};

// A file written a piece at a time under a temporary name and put in place at the end, as
// writeFile puts its contents: readers see nothing or the whole file, never a part. For data
// made as it is written (an encoder's output), so it is never held whole in memory.
class StagedFile {
  public:
    // A temporary file in the folder of nearPath, where the file will be put (nearPath itself
    // may be taken; the name is given at commit). The sandbox must allow writing there.
    static Result<StagedFile> create(const std::string& nearPath);
    ~StagedFile();  // removes the temporary file unless it was committed
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // False once a write has failed; the failure is reported by commit.
    bool write(std::span<const std::uint8_t> bytes);
    // Puts the file in place as path, in the folder given at creation, with the outcome and
    // error writeFile(path, contents, mode) would have had.
    Status commit(const std::string& path, WriteMode mode);

  private:
    struct State;
    explicit StagedFile(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// ---- Copy, move, remove, links ----

// Copies a file, a symbolic link (as a link) or a whole folder. The destination must be free.
// Permissions, dates, extended attributes and the platform's attributes go along; the copy
// appears at once, complete (built under a temporary name first).
Status copy(const std::string& from, const std::string& to);
// Moves or renames an item; the destination must be free. Across file systems it is copied and
// the original removed. The item keeps its identity (a file-reference URL still finds it) when it
// stays on its file system.
Status move(const std::string& from, const std::string& to);
// Puts an item in the place of another: at every moment the destination holds the old item or
// the new one, never nothing, and the old item is removed only once the new one stands there.
// A free destination makes it a plain move. Both must be on one file system; when the item
// cannot be put in place, nothing changes. Success means the new item stands at the
// destination: what cannot be removed of the old one stays at the source's place.
Status replace(const std::string& from, const std::string& to);
// Removes the item, a folder with everything in it; a symbolic link is removed, not followed.
Status remove(const std::string& path);

Status createSymbolicLink(const std::string& path, const std::string& destination);
Result<std::string> destinationOfSymbolicLink(const std::string& path);
// The path with every symbolic link and "." / ".." resolved; the part that does not exist is
// kept as written (after lexical clean-up).
std::string resolvingSymbolicLinks(const std::string& path);

}  // namespace platform::fs
