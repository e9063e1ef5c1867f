#include "foundation/CResFile.h"

#include "foundation/Failure.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MoreFilesExtras.h"
#include "toolbox/storage/Resources.h"

namespace {

constexpr ScriptCode smSystemScript = -2;

void FailIfResError()
{
    FailIfOSErr(ResError());
}

} // namespace

CResFile::CResFile()
    : mResRef(0)
{
}

CResFile::~CResFile()
{
    if (mResRef != 0) {
        CloseResFile(mResRef);
        mResRef = 0;
    }
}

void CResFile::IResFile()
{
}

short CResFile::Open(signed char permission)
{
    FSRef ref = mSpec.GetResolvedFSRef(true);
    if (!mSpec.DoesExist(true))
        Failure(fnfErr, 0); // the stored reference would be the folder's
    ResFileRefNum refNum = FSOpenResFile(&ref, permission);
    if (refNum == kResFileNotOpened) {
        mResRef = 0;
        FailIfResError();
        return 0;
    }
    mResRef = refNum;
    return mResRef;
}

bool CResFile::IsOpen() const
{
    return mResRef != 0;
}

void CResFile::CreateNew(unsigned long creator, unsigned long type)
{
    if (!ExistsOnDisk())
        CFile::CreateNew(creator, type);
    FSSpec spec = mSpec.GetResolvedFSSpec(true);
    FSpCreateResFile(&spec, OSType(creator), OSType(type), smSystemScript);
    FailIfResError();
}

void CResFile::DoClose(bool report)
{
    if (mResRef == 0)
        return;
    CloseResFile(mResRef);
    mResRef = 0;
    if (report)
        FailIfResError();
}

void CResFile::MakeCurrent()
{
    UseResFile(mResRef);
    FailIfResError();
}

bool CResFile::HasResFork()
{
    UInt64 dataSize = 0;
    UInt64 resourceSize = 0;
    FSRef ref = mSpec.GetResolvedFSRef(true);
    if (FSGetForkSizes(&ref, &dataSize, &resourceSize) != noErr)
        resourceSize = 0;
    return resourceSize != 0;
}

void CResFile::Update()
{
    UpdateResFile(mResRef);
    FailIfResError();
}
