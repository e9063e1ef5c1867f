/*
 * Keeps the open forks by reference number and carries out reads, writes, resizing, flushing and
 * closing on them. A data fork works on a file descriptor; a resource fork is held whole in
 * memory, shared by the forks open on the same path, and reaches the companion file on flush,
 * close or replacement. The entry points take mLock, and the helpers they call expect it to be
 * held already. Each open fork has its own mark and remembers its path, so renames, moves and
 * exchanges have to be reported through Moved and Exchanged.
 */
#include "toolbox/storage/ForkTable.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/base/PosixError.h"
#include "toolbox/storage/AppleDouble.h"
#include "toolbox/storage/FileExchange.h"
#include "toolbox/storage/FileReplacement.h"
#include "toolbox/storage/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toolbox {

namespace {

// The character after the prefix must be a slash, so /a/b/c is below /a/b but /a/bc is not. The
// root is a case of its own because its slash is already part of the prefix.
bool IsAtOrBelow(const std::string& path, const std::string& folder)
{
    return path == folder
        || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
            && (folder == "/" || path[folder.size()] == '/'));
}

} // namespace

ForkTable& ForkTable::Shared()
{
    static ForkTable* table = new ForkTable; // never destroyed: forks may be closed by static destructors
    return *table;
}

// The pointer leads into mForks, so it must not be used after the entry is erased or mLock is
// released.
ForkTable::Fork* ForkTable::Find(SInt16 refNum)
{
    auto found = mForks.find(refNum);
    return found == mForks.end() ? nullptr : &found->second;
}

// Shared checks of Write and ReplaceContents: unknown number, then read-only fork, then null
// buffer. A null buffer is accepted when the count is 0.
OSErr ForkTable::FindWriter(SInt16 refNum, const void* buffer, ByteCount count, Fork** fork)
{
    *fork = Find(refNum);
    if (!*fork)
        return rfNumErr;
    if (!(*fork)->write)
        return wrPermErr;
    return !buffer && count > 0 ? OSErr(paramErr) : OSErr(noErr);
}

// Pulls back the marks of the forks open on the same path and of the same kind. With a new size of
// 100, a mark at 250 becomes 100 and one at 40 stays.
void ForkTable::ClampMarks(const Fork& fork, SInt64 size)
{
    for (auto& [refNum, open] : mForks) {
        if (open.path == fork.path && bool(open.rsrc) == bool(fork.rsrc))
            open.mark = std::min(open.mark, size);
    }
}

// Finds the lowest free number by walking the used ones in ascending order until a gap shows: with
// 1, 2 and 4 in use it gives 3. This depends on mForks being ordered by key. The result 0 means
// that 1 to 32767 are all taken.
SInt16 ForkTable::NextRefNum() const
{
    SInt16 refNum = 1;
    for (const auto& [used, fork] : mForks) {
        if (used != refNum)
            break;
        if (refNum == 0x7FFF)
            return 0;
        ++refNum;
    }
    return refNum;
}

// Readers never conflict. Two writers of the same fork can coexist only if both were opened with
// fsRdWrShPerm.
bool ForkTable::WriterConflicts(const std::string& path, bool resourceFork, bool sharedWrite) const
{
    for (const auto& [refNum, fork] : mForks) {
        if (fork.path == path && bool(fork.rsrc) == resourceFork && fork.write && !(sharedWrite && fork.sharedWrite))
            return true;
    }
    return false;
}

std::shared_ptr<ForkTable::ResourceFork> ForkTable::SharedResourceFork(const std::string& path) const
{
    for (const auto& [refNum, fork] : mForks) {
        if (fork.path == path && fork.rsrc)
            return fork.rsrc;
    }
    return nullptr;
}

OSErr ForkTable::Open(const std::string& path, bool resourceFork, SInt8 permissions, SInt16* refNum)
{
    if (!refNum || permissions < fsCurPerm || permissions > fsRdWrShPerm)
        return paramErr;
    *refNum = 0;
    // A save killed inside its exchange of this file is undone before the file is read.
    FileExchange::Recover(path);
    std::lock_guard<std::mutex> guard(mLock);
    SInt16 newRefNum = NextRefNum();
    if (newRefNum == 0)
        return tmfoErr;

    // fsCurPerm asks for writing where that is possible and settles for reading.
    Fork fork;
    fork.path = path;
    fork.sharedWrite = permissions == fsRdWrShPerm;
    // Starting with an error lets fsRdPerm, which skips the attempt to write, fall into the
    // read-only open below.
    OSErr err = paramErr;
    if (permissions != fsRdPerm) {
        err = WriterConflicts(path, resourceFork, fork.sharedWrite) ? OSErr(opWrErr)
            : resourceFork                                          ? OpenResource(path, true, &fork)
                                                                    : OpenData(path, true, &fork);
        // With fsCurPerm a failed attempt is dropped, opWrErr included, so a second opener gets a
        // read-only fork while another one writes.
        if (err != noErr && permissions != fsCurPerm)
            return err;
    }
    if (err != noErr) {
        err = resourceFork ? OpenResource(path, false, &fork) : OpenData(path, false, &fork);
        if (err != noErr)
            return err;
    }
    // The entry is added only after a successful open, so a failure uses up no number and leaves
    // *refNum at 0.
    mForks.emplace(newRefNum, std::move(fork));
    *refNum = newRefNum;
    return noErr;
}

OSErr ForkTable::OpenData(const std::string& path, bool write, Fork* fork)
{
    int fd = open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return errno == EISDIR ? OSErr(notAFileErr) : OSErrFromErrno(errno);
    struct stat info;
    // A read-only open of a folder succeeds, unlike one for writing, which fails with EISDIR; this
    // check turns the folder away in that case.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return notAFileErr;
    }
    fork->fd = fd;
    fork->write = write;
    return noErr;
}

OSErr ForkTable::OpenResource(const std::string& path, bool write, Fork* fork)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return OSErrFromErrno(errno);
    if (!S_ISREG(info.st_mode))
        return notAFileErr;
    // The companion is loaded only if no fork on this path has it in memory already, since that
    // copy may hold changes not yet saved. Sharing it also lets one fork see at once what another
    // writes.
    std::shared_ptr<ResourceFork> rsrc = SharedResourceFork(path);
    if (!rsrc) {
        rsrc = std::make_shared<ResourceFork>();
        AppleDouble companion;
        // A corrupt companion does not stop a read-only open; the flag is kept with the shared
        // bytes so that later opens for writing are refused too.
        rsrc->corrupt = AppleDouble::Load(path, &companion) == AppleDouble::State::Corrupt;
        rsrc->bytes = companion.ResourceFork();
    }
    if (write) {
        // Writing would replace a companion that could not be read, and lose what it holds.
        if (rsrc->corrupt)
            return ioErr;
        // Writes go to memory first, so the file's own write permission is tested now rather than
        // leaving a refusal to the save.
        if (access(path.c_str(), W_OK) != 0)
            return OSErrFromErrno(errno);
    }
    fork->rsrc = rsrc;
    fork->write = write;
    return noErr;
}

// For a resource fork this is the size in memory, unsaved changes included.
SInt64 ForkTable::SizeOf(const Fork& fork)
{
    if (fork.rsrc)
        return SInt64(fork.rsrc->bytes.size());
    struct stat info;
    return fstat(fork.fd, &info) == 0 ? SInt64(info.st_size) : 0;
}

// Turns a mode and offset into an absolute position, without moving the mark. In a fork of 100
// bytes, fsFromLEOF with -20 gives 80, while -120 gives posErr, as does overflow. A position past
// the end is let through, and each caller deals with it.
OSErr ForkTable::Position(const Fork& fork, UInt16 positionMode, SInt64 positionOffset, SInt64* position)
{
    SInt64 base = 0;
    switch (positionMode & 0x03) {
    // The offset is ignored in this mode.
    case fsAtMark:
        *position = fork.mark;
        return noErr;
    case fsFromStart:
        base = 0;
        break;
    case fsFromLEOF:
        base = SizeOf(fork);
        break;
    case fsFromMark:
        base = fork.mark;
        break;
    }
    if (__builtin_add_overflow(base, positionOffset, position) || *position < 0)
        return posErr;
    return noErr;
}

OSErr ForkTable::Read(SInt16 refNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount, void* buffer,
    ByteCount* actualCount)
{
    if (actualCount)
        *actualCount = 0;
    std::lock_guard<std::mutex> guard(mLock);
    Fork* fork = Find(refNum);
    if (!fork)
        return rfNumErr;
    if (!buffer && requestCount > 0)
        return paramErr;
    SInt64 position = 0;
    OSErr err = Position(*fork, positionMode, positionOffset, &position);
    if (err != noErr)
        return err;
    SInt64 size = SizeOf(*fork);
    // Cuts the request to what is left: at position 90 of 100, a request for 30 becomes 10. At or
    // past the end it is 0, which also keeps the subtraction from going negative.
    ByteCount wanted = position >= size ? 0 : ByteCount(std::min<UInt64>(requestCount, UInt64(size - position)));
    ByteCount done = 0;
    if (fork->rsrc) {
        if (wanted > 0)
            std::memcpy(buffer, fork->rsrc->bytes.data() + position, wanted);
        done = wanted;
    } else {
        while (done < wanted) {
            // Reading at an explicit position leaves the descriptor's own offset out of play. The
            // mark is the only position that counts, and descriptors duplicated in ReplaceData
            // share one offset.
            ssize_t n = pread(fork->fd, static_cast<UInt8*>(buffer) + done, wanted - done, position + SInt64(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                err = OSErrFromErrno(errno);
            // A result of 0 means the file became shorter after its size was taken; stopping here
            // keeps the loop from running forever.
            if (n <= 0)
                break;
            done += ByteCount(n);
        }
    }
    fork->mark = position + SInt64(done);
    if (actualCount)
        *actualCount = done;
    // A short read still delivers its bytes, count and new mark along with eofErr. An error from
    // the disk is kept in preference to it.
    if (err == noErr && done < requestCount)
        err = eofErr;
    return err;
}

OSErr ForkTable::Write(SInt16 refNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
    const void* buffer, ByteCount* actualCount)
{
    if (actualCount)
        *actualCount = 0;
    std::lock_guard<std::mutex> guard(mLock);
    Fork* fork = nullptr;
    OSErr err = FindWriter(refNum, buffer, requestCount, &fork);
    if (err != noErr)
        return err;
    SInt64 position = 0;
    err = Position(*fork, positionMode, positionOffset, &position);
    if (err != noErr)
        return err;
    SInt64 end = 0;
    // The count is compared before it is cast, because a value above INT64_MAX would turn
    // negative.
    if (requestCount > ByteCount(INT64_MAX) || __builtin_add_overflow(position, SInt64(requestCount), &end))
        return posErr;
    ByteCount done = 0;
    if (fork->rsrc) {
        std::vector<UInt8>& bytes = fork->rsrc->bytes;
        if (UInt64(end) > AppleDouble::kMaxResourceForkSize)
            return dskFulErr;
        // A write past the end fills the gap with zeros: 10 bytes written at 150 into a fork of
        // 100 make it 160 long, with zeros from 100 to 149.
        if (UInt64(end) > bytes.size())
            bytes.resize(size_t(end), 0);
        if (requestCount > 0)
            std::memcpy(bytes.data() + position, buffer, requestCount);
        // Nothing reaches the disk here; the flag tells SaveResourceFork that the companion is out
        // of date.
        fork->rsrc->dirty = fork->rsrc->dirty || requestCount > 0;
        done = requestCount;
    } else {
        while (done < requestCount) {
            ssize_t n = pwrite(
                fork->fd, static_cast<const UInt8*>(buffer) + done, requestCount - done, position + SInt64(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A result of 0 sets no errno, so it is reported as a full disk instead of being
                // retried without end.
                err = OSErrFromErrno(n < 0 ? errno : ENOSPC);
                break;
            }
            done += ByteCount(n);
        }
    }
    fork->mark = position + SInt64(done);
    if (actualCount)
        *actualCount = done;
    return err;
}

OSErr ForkTable::GetPosition(SInt16 refNum, SInt64* position)
{
    std::lock_guard<std::mutex> guard(mLock);
    Fork* fork = Find(refNum);
    if (!fork)
        return rfNumErr;
    if (!position)
        return paramErr;
    *position = fork->mark;
    return noErr;
}

OSErr ForkTable::SetPosition(SInt16 refNum, UInt16 positionMode, SInt64 positionOffset)
{
    std::lock_guard<std::mutex> guard(mLock);
    Fork* fork = Find(refNum);
    if (!fork)
        return rfNumErr;
    SInt64 position = 0;
    OSErr err = Position(*fork, positionMode, positionOffset, &position);
    if (err != noErr)
        return err;
    // As on the Mac: a mark past the end stops at the end, with eofErr.
    SInt64 size = SizeOf(*fork);
    fork->mark = std::min(position, size);
    return position > size ? OSErr(eofErr) : OSErr(noErr);
}

OSErr ForkTable::GetSize(SInt16 refNum, SInt64* size)
{
    std::lock_guard<std::mutex> guard(mLock);
    Fork* fork = Find(refNum);
    if (!fork)
        return rfNumErr;
    if (!size)
        return paramErr;
    *size = SizeOf(*fork);
    return noErr;
}

// The new size is resolved like a position: fsFromLEOF with -10 cuts off ten bytes, and fsAtMark
// makes the fork end at the mark. Growth is filled with zeros in both kinds of fork.
OSErr ForkTable::SetSize(SInt16 refNum, UInt16 positionMode, SInt64 positionOffset)
{
    std::lock_guard<std::mutex> guard(mLock);
    Fork* fork = Find(refNum);
    if (!fork)
        return rfNumErr;
    if (!fork->write)
        return wrPermErr;
    SInt64 size = 0;
    OSErr err = Position(*fork, positionMode, positionOffset, &size);
    if (err != noErr)
        return err;
    if (fork->rsrc) {
        if (UInt64(size) > AppleDouble::kMaxResourceForkSize)
            return dskFulErr;
        // The comparison needs the old size, so it has to come before the resize.
        fork->rsrc->dirty = fork->rsrc->dirty || size_t(size) != fork->rsrc->bytes.size();
        fork->rsrc->bytes.resize(size_t(size), 0);
    } else if (ftruncate(fork->fd, size) != 0) {
        return OSErrFromErrno(errno);
    }
    ClampMarks(*fork, size);
    return noErr;
}

// Loads the companion afresh and replaces only its resource fork, so that Finder information
// changed since the fork was opened is kept. When the save fails, dirty stays set and a later
// flush or close of a writer tries again.
OSErr ForkTable::SaveResourceFork(const Fork& fork)
{
    // A reader may share bytes that a writer has changed, but saving them is left to the writer.
    if (!fork.write || !fork.rsrc->dirty)
        return noErr;
    AppleDouble companion;
    if (AppleDouble::Load(fork.path, &companion) == AppleDouble::State::Corrupt)
        return ioErr;
    companion.SetResourceFork(fork.rsrc->bytes);
    OSErr err = companion.Save(fork.path);
    if (err == noErr)
        fork.rsrc->dirty = false;
    return err;
}

OSErr ForkTable::Flush(SInt16 refNum)
{
    std::lock_guard<std::mutex> guard(mLock);
    Fork* fork = Find(refNum);
    if (!fork)
        return rfNumErr;
    if (fork->rsrc)
        return SaveResourceFork(*fork);
    if (fork->write && fsync(fork->fd) != 0)
        return OSErrFromErrno(errno);
    return noErr;
}

// The entry goes away even when saving or closing fails, so the error is the caller's only notice.
// The number may be given out again at once, and a second close could then hit another fork.
OSErr ForkTable::Close(SInt16 refNum)
{
    std::lock_guard<std::mutex> guard(mLock);
    Fork* fork = Find(refNum);
    if (!fork)
        return rfNumErr;
    OSErr err = noErr;
    if (fork->rsrc)
        err = SaveResourceFork(*fork);
    else if (close(fork->fd) != 0)
        err = OSErrFromErrno(errno);
    mForks.erase(refNum);
    return err;
}

OSErr ForkTable::ReplaceContents(SInt16 refNum, const void* bytes, ByteCount count)
{
    std::lock_guard<std::mutex> guard(mLock);
    Fork* fork = nullptr;
    OSErr err = FindWriter(refNum, bytes, count, &fork);
    if (err != noErr)
        return err;
    if (fork->rsrc) {
        if (count > AppleDouble::kMaxResourceForkSize)
            return dskFulErr;
        // The old bytes are set aside so that a failed save can put them back for all forks
        // sharing them.
        std::vector<UInt8> old = std::move(fork->rsrc->bytes);
        fork->rsrc->bytes.assign(static_cast<const UInt8*>(bytes), static_cast<const UInt8*>(bytes) + count);
        fork->rsrc->dirty = true;
        err = SaveResourceFork(*fork);
        if (err != noErr)
            fork->rsrc->bytes = std::move(old);
    } else {
        err = ReplaceData(*fork, bytes, count);
    }
    if (err != noErr)
        return err;
    // The other marks are only pulled back to the new end, while the calling fork's mark is set to
    // it, as after writing the whole contents.
    ClampMarks(*fork, SInt64(count));
    fork->mark = SInt64(count);
    return noErr;
}

// Expects mLock to be held. The calling fork is itself an entry of mForks, so the loop at the end
// gives it a new descriptor as well.
OSErr ForkTable::ReplaceData(const Fork& fork, const void* bytes, ByteCount count)
{
    // A file deleted or replaced by another program while open is not brought back under its old name.
    struct stat open;
    struct stat named;
    if (fstat(fork.fd, &open) != 0 || stat(fork.path.c_str(), &named) != 0 || open.st_dev != named.st_dev
        || open.st_ino != named.st_ino)
        return fnfErr;
    FileReplacement replacement(fork.path);
    OSErr err = replacement.WriteWhole(bytes, count);
    if (err != noErr)
        return err;
    // The old file is gone from the folder: the forks open on it move to the new one.
    for (auto& [refNum, open] : mForks) {
        if (open.path != fork.path || open.rsrc)
            continue;
        // Each fork needs a descriptor of its own, because Close closes one per fork. Duplicates
        // share the access mode of the original, so it is the write flag in the table that keeps a
        // read-only fork from writing.
        int fd = fcntl(replacement.Descriptor(), F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            return OSErrFromErrno(errno);
        close(open.fd);
        open.fd = fd;
    }
    return noErr;
}

void ForkTable::OpenForksOf(const std::string& path, bool* dataOpen, bool* resourceOpen) const
{
    std::lock_guard<std::mutex> guard(mLock);
    *dataOpen = *resourceOpen = false;
    for (const auto& [refNum, fork] : mForks) {
        if (fork.path == path)
            (fork.rsrc ? *resourceOpen : *dataOpen) = true;
    }
}

// For a folder, a fork open at any depth beneath it counts, whether it reads or writes.
bool ForkTable::AnyOpenAtOrBelow(const std::string& path) const
{
    std::lock_guard<std::mutex> guard(mLock);
    for (const auto& [refNum, fork] : mForks) {
        if (IsAtOrBelow(fork.path, path))
            return true;
    }
    return false;
}

// Gives the size in memory, which can differ from the companion's until the next save. Without an
// open resource fork it returns false and leaves *size alone.
bool ForkTable::OpenResourceForkSize(const std::string& path, SInt64* size) const
{
    std::lock_guard<std::mutex> guard(mLock);
    std::shared_ptr<ResourceFork> rsrc = SharedResourceFork(path);
    if (!rsrc)
        return false;
    *size = SInt64(rsrc->bytes.size());
    return true;
}

// Follows a file or a whole folder to its new path: moving /a to /b turns /a/x/f into /b/x/f. Data
// descriptors survive a rename by themselves, but resource forks are saved by path and would
// otherwise go to the old place.
void ForkTable::Moved(const std::string& from, const std::string& to)
{
    std::lock_guard<std::mutex> guard(mLock);
    for (auto& [refNum, fork] : mForks) {
        if (IsAtOrBelow(fork.path, from))
            fork.path = to + fork.path.substr(from.size());
    }
}

// The open forks stay with their contents, which now go by the other name, so only the paths are
// swapped.
void ForkTable::Exchanged(const std::string& first, const std::string& second)
{
    std::lock_guard<std::mutex> guard(mLock);
    for (auto& [refNum, fork] : mForks) {
        // The second test must be an else: a fork just given the second path would otherwise be
        // turned straight back to the first.
        if (fork.path == first)
            fork.path = second;
        else if (fork.path == second)
            fork.path = first;
    }
}

} // namespace toolbox
