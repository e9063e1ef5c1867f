/*
 * Answers volume and desktop-database queries for the single volume, from constants and without
 * touching the disk. Each call refuses a null block, then stores its result in ioResult as well as
 * returning it.
 */
#include "toolbox/storage/DesktopManager.h"

#include "toolbox/base/MacErrors.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr SInt16 kVolumeDrive = 1;
constexpr SInt16 kVolumeDriver = -1;

bool IsTheVolume(FSVolumeRefNum volume)
{
    return volume == kFSVolumeRefNum || volume == 0 || volume == -1;
}

} // namespace

OSErr PBHGetVolParmsSync(HParmBlkPtr paramBlock)
{
    if (!paramBlock)
        return paramErr;
    HIOParam& io = paramBlock->ioParam;
    OSErr result = noErr;
    if (!IsTheVolume(io.ioVRefNum))
        result = nsvErr;
    else if (!io.ioBuffer || io.ioReqCount < 0)
        result = paramErr;
    else {
        GetVolParmsInfoBuffer parameters {};
        parameters.vMVersion = 1;
        // Bit 16 alone, 0x00010000; bHasDesktopMgr stays clear, which tells callers that there is
        // no desktop database.
        parameters.vMAttrib = SInt32(1) << bHasExtFSVol;
        // A caller with a shorter buffer gets the leading part: a request of 6 bytes copies 6 and
        // reports 6, a larger one stops at the structure's size.
        SInt32 count = std::min<SInt32>(io.ioReqCount, SInt32(sizeof parameters));
        std::memcpy(io.ioBuffer, &parameters, size_t(count));
        io.ioActCount = count;
    }
    io.ioResult = result;
    return result;
}

OSErr PBHGetVInfoSync(HParmBlkPtr paramBlock)
{
    if (!paramBlock)
        return paramErr;
    HVolumeParam& volume = paramBlock->volumeParam;
    // With a positive index the reference is ignored. Index 2 gives nsvErr, which ends a caller's
    // loop over the volumes; a negative index gives it too.
    bool found
        = volume.ioVolIndex > 0 ? volume.ioVolIndex == 1 : volume.ioVolIndex == 0 && IsTheVolume(volume.ioVRefNum);
    if (found) {
        volume.ioVRefNum = kFSVolumeRefNum;
        volume.ioVDrvInfo = kVolumeDrive;
        volume.ioVDRefNum = kVolumeDriver;
    }
    volume.ioResult = found ? OSErr(noErr) : OSErr(nsvErr);
    return volume.ioResult;
}

OSErr PBDTGetPath(DTPBPtr paramBlock)
{
    if (!paramBlock)
        return paramErr;
    paramBlock->ioDTRefNum = 0;
    paramBlock->ioResult = IsTheVolume(paramBlock->ioVRefNum) ? OSErr(wrongVolTypErr) : OSErr(nsvErr);
    return paramBlock->ioResult;
}

OSErr PBDTGetIconSync(DTPBPtr paramBlock)
{
    if (!paramBlock)
        return paramErr;
    paramBlock->ioDTActCount = 0;
    paramBlock->ioResult = afpItemNotFound;
    return paramBlock->ioResult;
}
