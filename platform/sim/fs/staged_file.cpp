/*
 * Builds a file's new contents in a temporary sibling and moves it into place at commit. create
 * checks nearPath for writing and opens the temporary file exclusively. write appends bytes and
 * stops for good after the first failure. commit checks the target again, copies the old
 * permissions when replacing, syncs, and renames. State removes the temporary file unless commit
 * succeeded.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/fs.h"
#include "platform/path.h"
#include "platform/sim/fs/posix.h"
#include "platform/sim/fs/sandbox_check.h"

namespace platform::fs {

namespace {

// The verb passed to every error this file reports.
constexpr const char* kWriteVerb = "saved";

using sim::fs::Access;
using sim::fs::Follow;

}  // namespace

// The folder stays held through the check that allowed it, so the temporary file and the rename
// act in the folder that was checked even when a folder on the way is swapped meanwhile.
struct StagedFile::State {
    explicit State(sim::fs::CheckedPath checked) : near(std::move(checked)) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // The checked nearPath, held as long as the file is staged.
    sim::fs::CheckedPath near;
    std::string temporary;
    sim::UniqueFd fd;
    // Once set, later writes return false without writing, and commit returns this error.
    int writeError = 0;  // the first write's failure, reported at commit
    bool committed = false;

    // Covers files that were abandoned, moved-from or failed to commit. temporary stays empty when
    // the open failed, so nothing is unlinked then.
    ~State() {
        if (!committed && !temporary.empty()) {
            ::unlink(temporary.c_str());
        }
    }
};

Result<StagedFile> StagedFile::create(const std::string& nearPath) {
    auto checked = sim::fs::checkedPath(nearPath, Access::Write, Follow::NotFinalLink, kWriteVerb);
    if (!checked) {
        return checked.error();
    }
    auto state = std::make_unique<State>(std::move(*checked));
    // A sibling of nearPath, so the later rename stays inside one folder's file system.
    const std::string temporary =
        sim::fs::temporarySiblingName(path::deletingLastComponent(state->near.path()));
    state->fd =
        sim::UniqueFd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!state->fd) {
        return errorFromErrno(errno, nearPath, kWriteVerb);
    }
    // Set only after the open succeeded, so the destructor unlinks only a file this object made.
    state->temporary = temporary;
    return StagedFile(std::move(state));
}

StagedFile::StagedFile(std::unique_ptr<State> state) : state_(std::move(state)) {}

StagedFile::~StagedFile() = default;
// A moved-from object has a null state_: write returns false and commit reports EBADF.
StagedFile::StagedFile(StagedFile&& other) noexcept = default;
StagedFile& StagedFile::operator=(StagedFile&& other) noexcept = default;

bool StagedFile::write(std::span<const std::uint8_t> bytes) {
    if (!state_ || state_->writeError != 0) {
        return false;
    }
    state_->writeError = sim::fs::writeAll(state_->fd.get(), bytes.data(), bytes.size());
    return state_->writeError == 0;
}

Status StagedFile::commit(const std::string& path, WriteMode mode) {
    if (!state_ || state_->committed) {
        return makeError(ErrorCode::InvalidArgument, EBADF, path, kWriteVerb);
    }
    // The target path may differ from nearPath, so it is checked for writing on its own.
    const auto checked =
        sim::fs::checkedPath(path, Access::Write, Follow::NotFinalLink, kWriteVerb);
    if (!checked) {
        return checked.error();
    }
    State& state = *state_;
    int error = state.writeError;
    struct stat existing {};
    // Only with Replace and an existing target are the target's permission bits, setuid, setgid
    // and sticky included, copied onto the new file, and the result is not checked. Otherwise the
    // file keeps 0666 minus the umask.
    if (error == 0 && mode == WriteMode::Replace &&
        ::stat(checked->path().c_str(), &existing) == 0) {
        ::fchmod(state.fd.get(), existing.st_mode & 07777);
    }
    // Syncs the data before the rename, so the name never points at contents that a crash could
    // lose.
    if (error == 0 && ::fsync(state.fd.get()) != 0) {
        error = errno;
    }
    if (error == 0) {
        // CreateOnly fails when an entry already has the name. Replace overwrites it.
        if (mode == WriteMode::CreateOnly) {
            error = sim::fs::renameNoReplace(state.temporary, checked->path());
        } else if (::rename(state.temporary.c_str(), checked->path().c_str()) != 0) {
            error = errno;
        }
    }
    // committed stays false, so the temporary file is removed when the object is destroyed.
    if (error != 0) {
        return errorFromErrno(error, path, kWriteVerb);
    }
    state.committed = true;
    return {};
}

}  // namespace platform::fs
