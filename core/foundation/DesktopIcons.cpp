/*
 * Finds the icons of files and volumes and gathers them into icon suites. For a file type and
 * creator it asks the desktop databases of the mounted volumes first, then an icon table resource,
 * then the generic document icon. Custom icons are read from the file's own resource fork instead.
 * The suite getters run over four icon types and leave out those that cannot be had, so a suite
 * may be incomplete or even empty.
 */
#include "foundation/DesktopIcons.h"

#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr short kGenericHardDiskIconID = -3995;
constexpr short kCustomIconID = -16455;
constexpr short kGenericDocumentIconID = -4000;
constexpr ResType kIconTableType = 'slut';
constexpr short kIconTableID = -16549;
constexpr size_t kIconTableEntrySize = 8;

struct IconKind {
    ResType type;
    Size size;
    UInt8 kind;
};

// Sizes are in bytes and serve both to allocate the icon and to tell the database how much to
// deliver. A 32 by 32 icon at 8 bits a pixel takes 1024; 'ICN#' takes 128 for its one-bit image
// and 128 for its mask.
constexpr IconKind kIconKinds[] = {
    { 'ICN#', 256, kLargeIcon },
    { 'icl4', 512, kLarge4BitIcon },
    { 'icl8', 1024, kLarge8BitIcon },
    { 'ics#', 64, kSmallIcon },
    { 'ics4', 128, kSmall4BitIcon },
    { 'ics8', 256, kSmall8BitIcon },
};

const IconKind* KindOf(unsigned long iconType)
{
    for (const IconKind& kind : kIconKinds) {
        if (kind.type == iconType)
            return &kind;
    }
    return nullptr;
}

// The icon resource that the 'slut' table names for a file type, or null.
Handle TableIcon(ResType iconType, unsigned long fileType)
{
    Handle table = GetResource(kIconTableType, kIconTableID);
    if (!table || !*table)
        return nullptr;
    // The division drops an incomplete entry at the end: 20 bytes hold 2 entries.
    size_t entries = size_t(GetHandleSize(table)) / kIconTableEntrySize;
    for (size_t entry = 0; entry < entries; ++entry) {
        const UInt8* bytes = reinterpret_cast<const UInt8*>(*table) + entry * kIconTableEntrySize;
        // An entry is a file type followed by a resource id, four bytes each and big-endian. The
        // id is read out before GetResource runs, which may move the unlocked table.
        if (toolbox::LoadBE32(bytes) == UInt32(fileType))
            return GetResource(iconType, ResID(SInt32(toolbox::LoadBE32(bytes + 4))));
    }
    return nullptr;
}

// Copies at most the icon's size; a short resource leaves the rest of the icon clear.
bool CopyIcon(Handle from, Handle to)
{
    // A handle whose block has been purged has a null master pointer and counts as missing.
    if (!from || !*from)
        return false;
    Size count = std::min(GetHandleSize(from), GetHandleSize(to));
    std::memcpy(*to, *from, size_t(count));
    return true;
}

// Adds the resources of that id, as the chain or the current file alone gives them, to a new suite.
template <class Getter> IconSuiteRef SuiteOfResources(const ResType (&types)[4], short id, Getter getResource)
{
    IconSuiteRef suite = nullptr;
    if (NewIconSuite(&suite) != noErr)
        return nullptr;
    for (ResType type : types) {
        Handle icon = getResource(type, id);
        if (icon && ResError() == noErr) {
            // Detached, the icon no longer belongs to its resource file and survives the closing
            // of that file.
            DetachResource(icon);
            AddIconToSuite(icon, suite, type);
        }
    }
    return suite;
}

bool IconFromVolume(DTPBRec* paramBlock, short vRefNum)
{
    short dtRefNum = 0;
    if (GetDTRefNumFromVRefNum(vRefNum, &dtRefNum) != noErr)
        return false;
    // Changes nothing else in the request, so the caller can try the same block on one volume
    // after another.
    paramBlock->ioDTRefNum = dtRefNum;
    return PBDTGetIconSync(paramBlock) == noErr;
}

bool IsOnLine(const HVolumeParam& volume)
{
    // A volume that is ejected or off line reports drive number 0, while a driver's reference
    // number is negative.
    return volume.ioVDrvInfo != 0 && volume.ioVDRefNum < 0;
}

} // namespace

OSErr GetDTRefNumFromVRefNum(short vRefNum, short* dtRefNum)
{
    GetVolParmsInfoBuffer parameters {};
    HParamBlockRec volume {};
    volume.ioParam.ioVRefNum = vRefNum;
    volume.ioParam.ioBuffer = reinterpret_cast<Ptr>(&parameters);
    volume.ioParam.ioReqCount = SInt32(sizeof parameters);
    OSErr err = PBHGetVolParmsSync(&volume);
    if (err != noErr)
        return err;
    // Asked before the database is opened, since a volume without the Desktop Manager has no path
    // to give.
    if (!(parameters.vMAttrib & (SInt32(1) << bHasDesktopMgr)))
        return wrongVolTypErr;
    DTPBRec desktop {};
    desktop.ioVRefNum = vRefNum;
    err = PBDTGetPath(&desktop);
    // Stored even when PBDTGetPath failed, so callers go by the error and not by the number.
    if (dtRefNum)
        *dtRefNum = desktop.ioDTRefNum;
    return err;
}

short GetVolIconResID(short /*vRefNum*/)
{
    // The volume plays no part: the answer is the generic hard disk icon whatever is passed.
    return kGenericHardDiskIconID;
}

IconSuiteRef DTDBGenericIconSuiteGetter(short id)
{
    static const ResType types[4] = { 'ics#', 'ics8', 'ICN#', 'icl8' };
    return SuiteOfResources(types, id, GetResource);
}

IconSuiteRef DTDBCustomIconSuiteGetter(FSSpec* spec)
{
    static const ResType types[4] = { 'ICN#', 'ics#', 'icl8', 'ics8' };
    if (!spec)
        return nullptr;
    ResFileRefNum saved = CurResFile();
    ResFileRefNum file = FSpOpenResFile(spec, fsRdPerm);
    if (file == kResFileNotOpened)
        return nullptr;
    UseResFile(file);
    // Get1Resource looks in the current file alone, so an icon of the same id in another open file
    // is not taken for this one's.
    IconSuiteRef suite = SuiteOfResources(types, kCustomIconID, Get1Resource);
    CloseResFile(file);
    // If the opened file was already the current one, its number is no longer valid after the
    // closing and must not be selected.
    if (saved != file)
        UseResFile(saved);
    return suite;
}

OSErr PBDTGetIconFromAnyVolume(DTPBRec* paramBlock, short vRefNum)
{
    if (!paramBlock)
        return paramErr;
    // Volume -1 comes first, then the caller's volume, then the others by index; the first
    // database that has the icon wins.
    if (IconFromVolume(paramBlock, -1))
        return noErr;
    if (vRefNum != -1 && IconFromVolume(paramBlock, vRefNum))
        return noErr;
    for (short index = 1;; ++index) {
        HParamBlockRec volume {};
        volume.volumeParam.ioVolIndex = index;
        // Indexes run from 1, and the error for an index past the last volume ends the walk.
        if (PBHGetVInfoSync(&volume) != noErr)
            break;
        short other = volume.volumeParam.ioVRefNum;
        if (other != vRefNum && IsOnLine(volume.volumeParam) && IconFromVolume(paramBlock, other))
            return noErr;
    }
    return afpItemNotFound;
}

Handle DTDBIconGetter(unsigned long iconType, unsigned long fileType, unsigned long creator, short vRefNum)
{
    const IconKind* kind = KindOf(iconType);
    if (!kind)
        return nullptr;
    // Cleared, because CopyIcon may fill only the beginning.
    Handle icon = NewHandleClear(kind->size);
    if (!icon)
        return nullptr;
    // The request holds a plain pointer into the block, which must not move during the database
    // calls.
    HLock(icon);
    DTPBRec desktop {};
    desktop.ioDTBuffer = *icon;
    desktop.ioDTReqCount = SInt32(kind->size);
    desktop.ioIconType = kind->kind;
    desktop.ioFileType = OSType(fileType);
    desktop.ioFileCreator = OSType(creator);
    if (PBDTGetIconFromAnyVolume(&desktop, vRefNum) == noErr)
        return icon;
    // The second copy is tried just when the table has no icon for the type; when both fail, the
    // new handle is disposed of here.
    if (!CopyIcon(TableIcon(kind->type, fileType), icon)
        && !CopyIcon(GetResource(kind->type, kGenericDocumentIconID), icon)) {
        DisposeHandle(icon);
        return nullptr;
    }
    HUnlock(icon);
    HPurge(icon);
    return icon;
}

IconSuiteRef DTDBIconSuiteGetter(unsigned long fileType, unsigned long creator, short vRefNum)
{
    static const ResType types[] = { 'ICN#', 'ics#', 'icl8', 'ics8' };
    IconSuiteRef suite = nullptr;
    if (NewIconSuite(&suite) != noErr)
        return nullptr;
    for (ResType type : types) {
        Handle icon = DTDBIconGetter(type, fileType, creator, vRefNum);
        if (icon)
            AddIconToSuite(icon, suite, type);
    }
    return suite;
}

IconSuiteRef DTDBFSIconSuiteGetter(FSSpec* spec)
{
    FInfo info {};
    if (!spec || FSpGetFInfo(spec, &info) != noErr)
        return nullptr;
    // Goes by the file's type and creator, starting from its own volume; a custom icon in the file
    // is not considered.
    return DTDBIconSuiteGetter(info.fdType, info.fdCreator, spec->vRefNum);
}
