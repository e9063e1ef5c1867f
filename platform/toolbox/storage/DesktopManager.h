#pragma once

// Desktop Manager and volume parameters. No volume here keeps a desktop database: the one volume answers
// its parameters without the desktop-manager attribute, and the desktop calls find no database.
// Volume references 0 (the default volume) and -1 (the boot volume) stand for the one volume too.

#include "toolbox/storage/Files.h"

enum : OSErr {
    wrongVolTypErr = -123, // the volume has no desktop database
    afpItemNotFound = -5012
};

// Bits of vMAttrib.
enum { bHasDesktopMgr = 12, bHasExtFSVol = 16 };

// Desktop-database icon kinds.
enum : UInt8 {
    kLargeIcon = 1,
    kLarge4BitIcon = 2,
    kLarge8BitIcon = 3,
    kSmallIcon = 4,
    kSmall4BitIcon = 5,
    kSmall8BitIcon = 6
};

struct GetVolParmsInfoBuffer {
    SInt16 vMVersion;
    SInt32 vMAttrib;
    Handle vMLocalHand;
    SInt32 vMServerAdr;
    SInt32 vMVolumeGrade;
    SInt16 vMForeignPrivID;
};

struct HIOParam {
    OSErr ioResult;
    StringPtr ioNamePtr;
    FSVolumeRefNum ioVRefNum;
    Ptr ioBuffer;
    SInt32 ioReqCount;
    SInt32 ioActCount;
};

// Volume information by index (ioVolIndex above 0) or by reference (ioVolIndex 0).
struct HVolumeParam {
    OSErr ioResult;
    StringPtr ioNamePtr; // not filled in
    FSVolumeRefNum ioVRefNum;
    SInt16 ioVolIndex;
    SInt16 ioVDrvInfo; // drive number; 0 = off line
    SInt16 ioVDRefNum; // driver reference; negative while on line
};

union HParamBlockRec {
    HIOParam ioParam;
    HVolumeParam volumeParam;
};
typedef HParamBlockRec* HParmBlkPtr;

// Fills at most ioReqCount bytes of the GetVolParmsInfoBuffer at ioBuffer; nsvErr for an unknown volume.
OSErr PBHGetVolParmsSync(HParmBlkPtr paramBlock);
OSErr PBHGetVInfoSync(HParmBlkPtr paramBlock);

struct DTPBRec {
    OSErr ioResult;
    StringPtr ioNamePtr;
    FSVolumeRefNum ioVRefNum;
    SInt16 ioDTRefNum;
    SInt16 ioIndex;
    SInt32 ioTagInfo;
    Ptr ioDTBuffer;
    SInt32 ioDTReqCount;
    SInt32 ioDTActCount;
    UInt8 ioIconType;
    SInt32 ioDirID;
    OSType ioFileCreator;
    OSType ioFileType;
};
typedef DTPBRec* DTPBPtr;

// nsvErr for an unknown volume, else wrongVolTypErr: there is no database to open.
OSErr PBDTGetPath(DTPBPtr paramBlock);
// afpItemNotFound: no database holds an icon.
OSErr PBDTGetIconSync(DTPBPtr paramBlock);
