#include "foundation/CDataFile.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"

CDataFile::CDataFile()
    : mForkRef(0)
{
}

CDataFile::~CDataFile()
{
    DoClose(false);
}

short CDataFile::Open(signed char permission)
{
    mForkRef = OpenDataFork(mSpec, permission);
    return mForkRef;
}

FSIORefNum CDataFile::OpenDataFork(MFileSpec& spec, signed char permission)
{
    static HFSUniStr255 sForkName;
    static bool sGotName = false;
    FSRef ref = spec.GetResolvedFSRef(true);
    if (!spec.DoesExist(true))
        Failure(fnfErr, 0); // the stored reference would be the folder's
    if (!sGotName) {
        FailIfOSErr(FSGetDataForkName(&sForkName));
        sGotName = true;
    }
    FSIORefNum forkRef = 0;
    FailIfOSErr(FSOpenFork(&ref, sForkName.length, sForkName.unicode, permission, &forkRef));
    return forkRef;
}

bool CDataFile::IsOpen() const
{
    return mForkRef > 0;
}

void CDataFile::DoClose(bool report)
{
    if (mForkRef == 0)
        return;
    FSIORefNum forkRef = mForkRef;
    mForkRef = 0;
    OSErr err = FSCloseFork(forkRef);
    if (report)
        FailIfOSErr(err);
}

void CDataFile::SetLength(long long length)
{
    FailIfOSErr(FSSetForkSize(mForkRef, fsFromStart, length));
}

long long CDataFile::GetLength()
{
    SInt64 size = 0;
    FailIfOSErr(FSGetForkSize(mForkRef, &size));
    return size;
}

void CDataFile::SetMark(long long position, unsigned short mode)
{
    FailIfOSErr(FSSetForkPosition(mForkRef, mode, position));
}

long long CDataFile::GetMark()
{
    SInt64 position = 0;
    FailIfOSErr(FSGetForkPosition(mForkRef, &position));
    return position;
}

Handle CDataFile::ReadAll()
{
    SInt64 size = 0;
    FailIfOSErr(FSGetForkSize(mForkRef, &size));
    Handle data = NewHandle(Size(size));
    FailIfNull(data);
    OSErr err = FSSetForkPosition(mForkRef, fsFromStart, 0);
    if (err == noErr && size > 0) {
        HLock(data);
        err = FSReadFork(mForkRef, fsFromStart, 0, ByteCount(size), *data, nullptr);
        HUnlock(data);
    }
    if (err != noErr) {
        DisposeHandle(data);
        Failure(err, 0);
    }
    return data;
}

void CDataFile::ReadSome(char* buffer, long long count)
{
    if (count <= 0)
        return;
    if (!buffer)
        quorvex_assertion_failed("info", __FILE__, __LINE__);
    FailIfOSErr(FSReadFork(mForkRef, fsFromMark, 0, ByteCount(UInt32(count)), buffer, nullptr));
}

void CDataFile::WriteAll(Handle data)
{
    if (!data)
        Failure(paramErr, 0); // would otherwise empty the fork
    Size size = GetHandleSize(data);
    HLock(data);
    OSErr err = toolbox::ReplaceForkContents(mForkRef, *data, ByteCount(size));
    HUnlock(data);
    FailIfOSErr(err);
}

void CDataFile::Flush()
{
    ParamBlockRec block {};
    block.ioParam.ioRefNum = mForkRef;
    FailIfOSErr(PBFlushFileSync(&block));
}

void CDataFile::WriteSome(char* buffer, long long count)
{
    if (count <= 0)
        return;
    if (!buffer)
        quorvex_assertion_failed("info", __FILE__, __LINE__);
    FailIfOSErr(FSWriteFork(mForkRef, fsFromMark, 0, ByteCount(UInt32(count)), buffer, nullptr));
}
