/*
 * Turns companion files into records and back, and moves them between memory and disk. Load takes
 * the bytes held for a path if a save has left some there, else the companion on disk, and
 * switches to the one beside the origin's name when an exchange is halfway. Save writes a fresh
 * origin into the bytes, then either keeps them in the process-wide table of held paths or
 * replaces the file. Hold has to come before the saves it gathers, and Release or Discard has to
 * end it; until then the disk keeps the earlier companion.
 */
#include "toolbox/storage/AppleDouble.h"

#include "toolbox/base/BigEndian.h"
#include "toolbox/base/BigEndianWriter.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/base/PosixError.h"
#include "toolbox/storage/ByteRanges.h"
#include "toolbox/storage/FileNodeTable.h"
#include "toolbox/storage/FileReplacement.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace toolbox {

namespace {

// The companions held in memory, by path; an entry without bytes has had nothing saved since its hold began.
struct HeldCompanions {
    std::mutex lock;
    // Keyed by the exact string: two spellings of one path are two entries, and a save under the
    // other spelling goes to disk.
    std::map<std::string, std::optional<std::vector<UInt8>>> byPath;
};

HeldCompanions& Held()
{
    static HeldCompanions* held = new HeldCompanions; // never destroyed: saves may run during exit
    return *held;
}

// The bytes held for the path: nothing when it is not held or nothing was saved since.
std::optional<std::vector<UInt8>> HeldBytes(const std::string& path)
{
    std::lock_guard<std::mutex> guard(Held().lock);
    auto found = Held().byPath.find(path);
    return found == Held().byPath.end() ? std::nullopt : found->second;
}

constexpr size_t kHeaderSize = 26;
constexpr size_t kEntrySize = 12;
constexpr char kFiller[] = "Mac OS X        ";
// The fork's limit plus 1 MiB for the header and the other entries: 257 MiB in all, checked before
// memory is taken for the file.
constexpr size_t kMaxCompanionSize = AppleDouble::kMaxResourceForkSize + (size_t(1) << 20);

// The size is taken once, from fstat: bytes appended during the read are left out. After a failure
// the buffer may be partly filled.
bool ReadWholeFile(const std::string& path, std::vector<UInt8>* bytes, bool* tooLarge)
{
    *tooLarge = false;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok && size_t(info.st_size) > kMaxCompanionSize) {
        *tooLarge = true;
        ok = false;
    }
    if (ok) {
        bytes->resize(size_t(info.st_size));
        size_t done = 0;
        while (ok && done < bytes->size()) {
            ssize_t n = read(fd, bytes->data() + done, bytes->size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            // A read of 0 bytes here means that the file became shorter; failing keeps the zeros
            // of the unfilled tail from being parsed as data.
            ok = n > 0;
            done += ok ? size_t(n) : 0;
        }
    }
    close(fd);
    return ok;
}

constexpr size_t kNodeSize = 8;
constexpr size_t kMaxOriginSize = kNodeSize + 255;

// An origin entry's data: the node, then a name a folder can hold; none for anything else.
std::optional<AppleDouble::Origin> OriginFromBytes(const UInt8* bytes, size_t size)
{
    // The name must have at least one byte, so an entry of 8 bytes is refused and sizes 9 to 263
    // pass.
    if (size <= kNodeSize || size > kMaxOriginSize)
        return std::nullopt;
    AppleDouble::Origin origin;
    origin.node = UInt64(LoadBE32(bytes)) << 32 | LoadBE32(bytes + 4);
    origin.name.assign(reinterpret_cast<const char*>(bytes + kNodeSize), size - kNodeSize);
    // Load joins this name to the file's folder: a slash or ".." would lead out of that folder,
    // and a zero byte would cut the path short in the system calls.
    if (origin.name == "." || origin.name == ".." || origin.name.find('/') != std::string::npos
        || origin.name.find('\0') != std::string::npos)
        return std::nullopt;
    return origin;
}

// The inverse of OriginFromBytes. The name's length is not stored, as the entry's length gives it:
// node 0x100000002 with the name "a" becomes 00 00 00 01 00 00 00 02 61.
std::vector<UInt8> OriginBytes(const AppleDouble::Origin& origin)
{
    std::vector<UInt8> bytes;
    BigEndianWriter writer(bytes);
    writer.Long(UInt32(origin.node >> 32));
    writer.Long(UInt32(origin.node));
    writer.Bytes(origin.name.data(), origin.name.size());
    return bytes;
}

// The origin a companion written now for the file at path names: its node and name; none when it is gone.
std::optional<AppleDouble::Origin> OriginOf(const std::string& path)
{
    // A symbolic link is not followed: the node is the link's own, as in Load, which compares it
    // with another lstat.
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return AppleDouble::Origin { UInt64(info.st_ino), FileNodeTable::NameOf(path) };
}

// Succeeds only with the full count; the end of the file before that is a failure. A count of 0
// succeeds without reading, as for an empty entry table.
bool ReadAt(int fd, void* bytes, size_t count, off_t offset)
{
    for (size_t done = 0; done < count;) {
        ssize_t n = pread(fd, static_cast<UInt8*>(bytes) + done, count - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

std::string AppleDouble::CompanionPath(const std::string& path)
{
    return FileNodeTable::Join(FileNodeTable::ParentOf(path), "._" + FileNodeTable::NameOf(path));
}

bool AppleDouble::IsCompanionName(const std::string& name)
{
    // A bare "._" is no companion, since no file name would be left after the prefix.
    return name.size() > 2 && name.compare(0, 2, "._") == 0;
}

AppleDouble::AppleDouble()
    : mFinderInfo(kFinderInfoSize, 0)
{
}

void AppleDouble::SetFinderInfo(const UInt8* info)
{
    // Only the first 32 bytes change; what a longer entry held after them stays and is written
    // back.
    std::memcpy(mFinderInfo.data(), info, kFinderInfoSize);
}

// Works in two passes, first the bounds of all entries, then their contents. A failure in the
// second pass leaves the entries already taken in the record, which is why LoadCompanion clears it
// afterwards.
bool AppleDouble::Parse(const std::vector<UInt8>& bytes)
{
    *this = AppleDouble();
    if (bytes.size() < kHeaderSize || LoadBE32(&bytes[0]) != kMagic || LoadBE32(&bytes[4]) != kVersion)
        return false;
    size_t count = LoadBE16(&bytes[24]);
    // The count has 16 bits, so the table ends at 26 + 65535 * 12 = 786446 at most and the sum
    // cannot overflow.
    size_t entriesEnd = kHeaderSize + count * kEntrySize;
    if (entriesEnd > bytes.size())
        return false;
    // Entries are checked before any is copied: within the file and sharing no byte with the header or each
    // other, so that all of them together hold at most the file's bytes.
    ByteRanges occupied;
    occupied.Add(0, entriesEnd);
    for (size_t i = 0; i < count; ++i) {
        const UInt8* entry = &bytes[kHeaderSize + i * kEntrySize];
        // Widened to 64 bits so that the sum below cannot wrap: in 32 bits, offset 0xFFFFFFFF with
        // length 2 would end at 1 and pass.
        UInt64 offset = LoadBE32(entry + 4);
        UInt64 length = LoadBE32(entry + 8);
        if (offset + length > bytes.size())
            return false;
        // An empty entry adds no range, so an empty resource fork that Serialize placed at the
        // very end of the file is accepted.
        occupied.Add(offset, offset + length);
    }
    if (!occupied.Disjoint())
        return false;
    bool sawFinderInfo = false;
    bool sawResourceFork = false;
    for (size_t i = 0; i < count; ++i) {
        const UInt8* entry = &bytes[kHeaderSize + i * kEntrySize];
        UInt32 id = LoadBE32(entry);
        auto begin = bytes.begin() + LoadBE32(entry + 4);
        std::vector<UInt8> data(begin, begin + LoadBE32(entry + 8));
        if (id == kFinderInfoEntry) {
            if (sawFinderInfo)
                return false;
            sawFinderInfo = true;
            // Padded but never cut: 20 bytes become 32, 100 stay 100. FinderInfo and SetFinderInfo
            // rely on at least 32.
            data.resize(std::max(data.size(), kFinderInfoSize), 0);
            mFinderInfo = std::move(data);
        } else if (id == kOriginEntry) {
            if (mOrigin)
                return false;
            // A malformed origin counts as none and does not make the companion corrupt; the check
            // above refuses only an entry that follows a readable one.
            mOrigin = OriginFromBytes(data.data(), data.size());
        } else if (id == kResourceForkEntry) {
            if (sawResourceFork || data.size() > kMaxResourceForkSize)
                return false;
            sawResourceFork = true;
            mResourceFork = std::move(data);
        } else {
            mOtherEntries.push_back({ id, std::move(data) });
        }
    }
    return true;
}

std::vector<UInt8> AppleDouble::Serialize() const
{
    return SerializeWith(mOrigin);
}

// Takes the origin as an argument so that Save, which is const, can write the file's present node
// and name without changing the record.
std::vector<UInt8> AppleDouble::SerializeWith(const std::optional<Origin>& origin) const
{
    // The Finder information first and the resource fork last, as a Mac writes them; ours and others' between.
    const std::vector<UInt8> originBytes = origin ? OriginBytes(*origin) : std::vector<UInt8>();
    // Pointers spare a copy of the fork; they refer to members and to originBytes, which outlive
    // the list.
    std::vector<std::pair<UInt32, const std::vector<UInt8>*>> entries { { kFinderInfoEntry, &mFinderInfo } };
    if (origin)
        entries.emplace_back(kOriginEntry, &originBytes);
    for (const Entry& entry : mOtherEntries)
        entries.emplace_back(entry.id, &entry.data);
    entries.emplace_back(kResourceForkEntry, &mResourceFork);

    std::vector<UInt8> out;
    BigEndianWriter writer(out);
    writer.Long(kMagic);
    writer.Long(kVersion);
    writer.Bytes(kFiller, 16);
    writer.Word(UInt16(entries.size()));
    // Data start right after the table and follow in its order. With Finder information, an origin
    // with a 5-byte name and the fork, the table ends at 26 + 36 = 62, so the entries lie at 62,
    // 94 and 107.
    UInt32 offset = UInt32(kHeaderSize + entries.size() * kEntrySize);
    for (const auto& [id, data] : entries) {
        writer.Long(id);
        writer.Long(offset);
        writer.Long(UInt32(data->size()));
        offset += UInt32(data->size());
    }
    for (const auto& [id, data] : entries)
        out.insert(out.end(), data->begin(), data->end());
    return out;
}

// Reads just the header, the table and the origin's bytes, so a large fork costs nothing.
// Companions held in memory are not consulted.
std::optional<AppleDouble::Origin> AppleDouble::ReadOrigin(int folderFd, const std::string& companion)
{
    int fd = openat(folderFd, companion.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<Origin> origin;
    UInt8 header[kHeaderSize];
    struct stat info;
    if (fstat(fd, &info) == 0 && ReadAt(fd, header, kHeaderSize, 0) && LoadBE32(header) == kMagic
        && LoadBE32(header + 4) == kVersion) {
        std::vector<UInt8> table(size_t(LoadBE16(header + 24)) * kEntrySize);
        if (ReadAt(fd, table.data(), table.size(), kHeaderSize)) {
            for (size_t at = 0; at < table.size(); at += kEntrySize) {
                const UInt64 offset = LoadBE32(&table[at + 4]);
                const UInt64 length = LoadBE32(&table[at + 8]);
                // The length limit also keeps the read within the buffer below. An entry that
                // fails these tests is passed over and the search goes on.
                if (LoadBE32(&table[at]) != kOriginEntry || length > kMaxOriginSize
                    || offset + length > UInt64(info.st_size))
                    continue;
                UInt8 bytes[kMaxOriginSize];
                if (ReadAt(fd, bytes, size_t(length), off_t(offset)))
                    origin = OriginFromBytes(bytes, size_t(length));
                break;
            }
        }
    }
    close(fd);
    return origin;
}

// Say "a" is node 10 and "b" node 20. With the companions exchanged, that of "a" names 20 and "b",
// and "b" still is node 20: moved ahead. After the first rename of the data both names are node
// 20: "a" matches its companion, while "b" finds its own node under "a" and is still ahead.
bool AppleDouble::IsMovedAhead(UInt64 node, const std::string& name, const Origin& origin, const struct stat* other)
{
    // The other file holds the data the companion was written for (the data are not exchanged yet), or, where
    // the data are exchanged by renames, this file's own data under a second name for a moment.
    return origin.node != node && origin.name != name && other
        && (UInt64(other->st_ino) == origin.node || UInt64(other->st_ino) == node);
}

AppleDouble::State AppleDouble::Load(const std::string& path, AppleDouble* record)
{
    *record = AppleDouble();
    // A hold without a save yet has no bytes, so reading goes on to the disk.
    if (std::optional<std::vector<UInt8>> held = HeldBytes(path))
        return record->Parse(*held) ? State::Valid : State::Corrupt;
    State state = LoadCompanion(CompanionPath(path), record);
    struct stat info;
    if (state != State::Valid || !record->mOrigin || lstat(path.c_str(), &info) != 0)
        return state;
    const std::string other = FileNodeTable::Join(FileNodeTable::ParentOf(path), record->mOrigin->name);
    struct stat otherInfo;
    const bool otherExists = lstat(other.c_str(), &otherInfo) == 0;
    if (IsMovedAhead(
            UInt64(info.st_ino), FileNodeTable::NameOf(path), *record->mOrigin, otherExists ? &otherInfo : nullptr))
        state = LoadCompanion(CompanionPath(other), record);
    return state;
}

AppleDouble::State AppleDouble::LoadCompanion(const std::string& companion, AppleDouble* record)
{
    *record = AppleDouble();
    std::vector<UInt8> bytes;
    bool tooLarge = false;
    if (!ReadWholeFile(companion, &bytes, &tooLarge)) {
        struct stat info;
        // A companion that exists but cannot be read is Corrupt, not Absent, so that a caller can
        // tell it from a file that has none.
        return (tooLarge || lstat(companion.c_str(), &info) == 0) ? State::Corrupt : State::Absent;
    }
    if (record->Parse(bytes))
        return State::Valid;
    *record = AppleDouble();
    return State::Corrupt;
}

OSErr AppleDouble::Save(const std::string& path) const
{
    // Parse refuses a larger fork, so it must not be written either.
    if (mResourceFork.size() > kMaxResourceForkSize)
        return dskFulErr;
    std::optional<Origin> origin = OriginOf(path);
    // When the file itself is gone, the origin the record was read with or given is kept.
    std::vector<UInt8> bytes = SerializeWith(origin ? origin : mOrigin);
    {
        std::lock_guard<std::mutex> guard(Held().lock);
        auto held = Held().byPath.find(path);
        if (held != Held().byPath.end()) {
            held->second = std::move(bytes);
            return noErr;
        }
    }
    return FileReplacement::Replace(CompanionPath(path), bytes.data(), bytes.size());
}

void AppleDouble::Hold(const std::string& path)
{
    std::lock_guard<std::mutex> guard(Held().lock);
    // An existing hold keeps its saved bytes. Holds are not counted: one Release ends them.
    Held().byPath.try_emplace(path);
}

OSErr AppleDouble::Release(const std::string& path)
{
    std::optional<std::vector<UInt8>> bytes = HeldBytes(path);
    // The hold ends before the write, and so even when the write fails. Without a save since Hold,
    // the disk is left as it was.
    Discard(path);
    return bytes ? FileReplacement::Replace(CompanionPath(path), bytes->data(), bytes->size()) : OSErr(noErr);
}

void AppleDouble::Discard(const std::string& path)
{
    std::lock_guard<std::mutex> guard(Held().lock);
    Held().byPath.erase(path);
}

} // namespace toolbox
