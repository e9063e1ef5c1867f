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
constexpr size_t kMaxCompanionSize = AppleDouble::kMaxResourceForkSize + (size_t(1) << 20);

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
            ok = n > 0;
            done += ok ? size_t(n) : 0;
        }
    }
    close(fd);
    return ok;
}

} // namespace

std::string AppleDouble::CompanionPath(const std::string& path)
{
    return FileNodeTable::Join(FileNodeTable::ParentOf(path), "._" + FileNodeTable::NameOf(path));
}

bool AppleDouble::IsCompanionName(const std::string& name)
{
    return name.size() > 2 && name.compare(0, 2, "._") == 0;
}

AppleDouble::AppleDouble()
    : mFinderInfo(kFinderInfoSize, 0)
{
}

void AppleDouble::SetFinderInfo(const UInt8* info)
{
    std::memcpy(mFinderInfo.data(), info, kFinderInfoSize);
}

bool AppleDouble::Parse(const std::vector<UInt8>& bytes)
{
    *this = AppleDouble();
    if (bytes.size() < kHeaderSize || LoadBE32(&bytes[0]) != kMagic || LoadBE32(&bytes[4]) != kVersion)
        return false;
    size_t count = LoadBE16(&bytes[24]);
    size_t entriesEnd = kHeaderSize + count * kEntrySize;
    if (entriesEnd > bytes.size())
        return false;
    // Entries are checked before any is copied: within the file and sharing no byte with the header or each
    // other, so that all of them together hold at most the file's bytes.
    ByteRanges occupied;
    occupied.Add(0, entriesEnd);
    for (size_t i = 0; i < count; ++i) {
        const UInt8* entry = &bytes[kHeaderSize + i * kEntrySize];
        UInt64 offset = LoadBE32(entry + 4);
        UInt64 length = LoadBE32(entry + 8);
        if (offset + length > bytes.size())
            return false;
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
            data.resize(std::max(data.size(), kFinderInfoSize), 0);
            mFinderInfo = std::move(data);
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
    std::vector<const Entry*> others;
    for (const Entry& entry : mOtherEntries)
        others.push_back(&entry);
    size_t count = 2 + others.size();

    std::vector<UInt8> out;
    BigEndianWriter writer(out);
    writer.Long(kMagic);
    writer.Long(kVersion);
    writer.Bytes(kFiller, 16);
    writer.Word(UInt16(count));

    UInt32 offset = UInt32(kHeaderSize + count * kEntrySize);
    auto appendEntry = [&](UInt32 id, const std::vector<UInt8>& data) {
        writer.Long(id);
        writer.Long(offset);
        writer.Long(UInt32(data.size()));
        offset += UInt32(data.size());
    };
    appendEntry(kFinderInfoEntry, mFinderInfo);
    appendEntry(kResourceForkEntry, mResourceFork);
    for (const Entry* entry : others)
        appendEntry(entry->id, entry->data);

    out.insert(out.end(), mFinderInfo.begin(), mFinderInfo.end());
    out.insert(out.end(), mResourceFork.begin(), mResourceFork.end());
    for (const Entry* entry : others)
        out.insert(out.end(), entry->data.begin(), entry->data.end());
    return out;
}

AppleDouble::State AppleDouble::Load(const std::string& path, AppleDouble* record)
{
    *record = AppleDouble();
    if (std::optional<std::vector<UInt8>> held = HeldBytes(path))
        return record->Parse(*held) ? State::Valid : State::Corrupt;
    std::string companion = CompanionPath(path);
    std::vector<UInt8> bytes;
    bool tooLarge = false;
    if (!ReadWholeFile(companion, &bytes, &tooLarge)) {
        struct stat info;
        return (tooLarge || lstat(companion.c_str(), &info) == 0) ? State::Corrupt : State::Absent;
    }
    if (record->Parse(bytes))
        return State::Valid;
    *record = AppleDouble();
    return State::Corrupt;
}

OSErr AppleDouble::Save(const std::string& path) const
{
    if (mResourceFork.size() > kMaxResourceForkSize)
        return dskFulErr;
    std::vector<UInt8> bytes = Serialize();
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
    Held().byPath.try_emplace(path);
}

OSErr AppleDouble::Release(const std::string& path)
{
    std::optional<std::vector<UInt8>> bytes = HeldBytes(path);
    Discard(path);
    return bytes ? FileReplacement::Replace(CompanionPath(path), bytes->data(), bytes->size()) : OSErr(noErr);
}

void AppleDouble::Discard(const std::string& path)
{
    std::lock_guard<std::mutex> guard(Held().lock);
    Held().byPath.erase(path);
}

} // namespace toolbox
