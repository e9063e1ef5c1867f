#pragma once

// The open forks of the process, by fork reference number. A data fork is an open file descriptor; a
// resource fork is the resource-fork entry of the file's AppleDouble companion, held in memory by all the
// forks open on it and written back (the companion replaced as a whole) when a writer flushes or closes.

#include "toolbox/base/MacTypes.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace toolbox {

class ForkTable {
public:
    static ForkTable& Shared();

    OSErr Open(const std::string& path, bool resourceFork, SInt8 permissions, SInt16* refNum);
    OSErr Read(SInt16 refNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount, void* buffer,
        ByteCount* actualCount);
    OSErr Write(SInt16 refNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount, const void* buffer,
        ByteCount* actualCount);
    OSErr GetPosition(SInt16 refNum, SInt64* position);
    OSErr SetPosition(SInt16 refNum, UInt16 positionMode, SInt64 positionOffset);
    OSErr GetSize(SInt16 refNum, SInt64* size);
    OSErr SetSize(SInt16 refNum, UInt16 positionMode, SInt64 positionOffset);
    OSErr Flush(SInt16 refNum);
    OSErr Close(SInt16 refNum);
    // Replaces the whole fork, written through: a data fork by a new file renamed over the old one (every fork
    // open on the file follows it), a resource fork by a new companion.
    OSErr ReplaceContents(SInt16 refNum, const void* bytes, ByteCount count);

    // Which forks of an item are open.
    void OpenForksOf(const std::string& path, bool* dataOpen, bool* resourceOpen) const;
    // Whether anything at or below a path is open.
    bool AnyOpenAtOrBelow(const std::string& path) const;
    // The size of an open resource fork (which may not be on disk yet); false when none is open.
    bool OpenResourceForkSize(const std::string& path, SInt64* size) const;

    // Open forks follow their files when these move on disk.
    void Moved(const std::string& from, const std::string& to);
    void Exchanged(const std::string& first, const std::string& second);

private:
    struct ResourceFork {
        std::vector<UInt8> bytes;
        bool dirty = false;
        bool corrupt = false; // the companion could not be read, so it must not be replaced
    };
    struct Fork {
        std::string path;
        bool write = false;
        bool sharedWrite = false;
        SInt64 mark = 0;
        int fd = -1; // the data fork
        std::shared_ptr<ResourceFork> rsrc; // the resource fork
    };

    ForkTable() = default;
    Fork* Find(SInt16 refNum);
    // The fork open for writing that a write of count bytes from buffer goes to.
    OSErr FindWriter(SInt16 refNum, const void* buffer, ByteCount count, Fork** fork);
    // Marks of the forks open on the same fork stop at its new end.
    void ClampMarks(const Fork& fork, SInt64 size);
    bool WriterConflicts(const std::string& path, bool resourceFork, bool sharedWrite) const;
    std::shared_ptr<ResourceFork> SharedResourceFork(const std::string& path) const;
    OSErr OpenData(const std::string& path, bool write, Fork* fork);
    OSErr OpenResource(const std::string& path, bool write, Fork* fork);
    OSErr Position(const Fork& fork, UInt16 positionMode, SInt64 positionOffset, SInt64* position);
    SInt64 SizeOf(const Fork& fork);
    OSErr SaveResourceFork(const Fork& fork);
    OSErr ReplaceData(const Fork& fork, const void* bytes, ByteCount count);
    SInt16 NextRefNum() const;

    mutable std::mutex mLock;
    std::map<SInt16, Fork> mForks;
};

} // namespace toolbox
