#include "foundation/CFileStream.h"

#include "foundation/CDataFile.h"
#include "foundation/Failure.h"
#include "toolbox/storage/Files.h"

#include <algorithm>

CFileStream::CFileStream(CDataFile* file, long size, Boolean checkDuplicates)
    : CBufferedStream(size, checkDuplicates)
    , itsFile(file)
    , flags(0)
{
    if (!itsFile) {
        itsFile = new CDataFile;
        flags |= kOwnsFile;
    }
    if (itsFile->IsOpen())
        flags |= kFileWasOpen;
}

CFileStream::~CFileStream()
{
    try {
        if (mode != kStreamClosed)
            Close();
    } catch (...) {
    }
    if (flags & kOwnsFile)
        delete itsFile;
}

void CFileStream::Open(StreamMode newMode)
{
    CBufferedStream::Open(newMode);
    if (itsFile->IsOpen())
        itsFile->SetMark(0, fsFromStart);
    else
        itsFile->Open((signed char)newMode);
    bufferStart = 0;
}

// A file that was open before the stream stays open: what was written is flushed to it instead.
void CFileStream::Close()
{
    bool writing = mode >= kStreamWrite;
    CBufferedStream::Close();
    if (!(flags & kFileWasOpen))
        itsFile->Close();
    else if (writing)
        itsFile->Flush();
}

// Every transfer sets the file's mark itself, so the buffer never depends on where an earlier one left it.
void CFileStream::Fill()
{
    Drain();
    long n = std::min<long>(bufferSize, GetPhysicalSize() - bufferStart);
    if (n <= 0)
        FailStream(kStreamNoMoreData);
    itsFile->SetMark(bufferStart, fsFromStart);
    itsFile->ReadSome(*buffer, n);
    bufferCount = SInt32(n);
}

void CFileStream::Drain()
{
    if (dirty) {
        itsFile->SetMark(bufferStart, fsFromStart);
        itsFile->WriteSome(*buffer, bufferCount);
        dirty = false;
    }
    bufferStart += bufferCount;
    bufferPos = 0;
    bufferCount = 0;
}

void CFileStream::Bracket(long pos)
{
    Drain();
    bufferStart = SInt32(pos);
}

long CFileStream::GetPhysicalSize() const
{
    return long(itsFile->GetLength());
}

void CFileStream::SetPhysicalSize(long size)
{
    itsFile->SetLength(size);
}

CDataFile* CFileStream::GetFile() const
{
    return itsFile;
}
