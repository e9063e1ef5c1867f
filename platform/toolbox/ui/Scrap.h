#pragma once

// Scrap Manager: the clipboard, held in this process. It carries any number of flavours, each one
// type ('TEXT', 'styl', 'PICT' or any other) with its bytes. Clearing the scrap makes a new one:
// references to the old one are then refused.

#include "toolbox/base/MacTypes.h"

typedef struct OpaqueScrapRef* ScrapRef;
typedef FourCharCode ScrapFlavorType;
typedef UInt32 ScrapFlavorFlags;

enum {
    kScrapFlavorTypePicture = FOUR_CHAR_CODE("PICT"),
    kScrapFlavorTypeText = FOUR_CHAR_CODE("TEXT"),
    kScrapFlavorTypeTextStyle = FOUR_CHAR_CODE("styl")
};

enum : ScrapFlavorFlags {
    kScrapFlavorMaskNone = 0x00000000,
    kScrapFlavorMaskSenderOnly = 0x00000001,
    kScrapFlavorMaskTranslated = 0x00000002
};

enum {
    noScrapErr = -100,
    noTypeErr = -102,
    scrapFlavorNotFoundErr = -102,
    internalScrapErr = -4988,
    duplicateScrapFlavorErr = -4989,
    badScrapRefErr = -4990,
    scrapFlavorSizeMismatchErr = -4999,
    scrapFlavorFlagsMismatchErr = -5000
};

struct ScrapFlavorInfo {
    ScrapFlavorType flavorType;
    ScrapFlavorFlags flavorFlags;
};

OSStatus LoadScrap();
OSStatus UnloadScrap();

OSStatus GetCurrentScrap(ScrapRef* scrap);
OSStatus ClearCurrentScrap();

// A flavour may be put once per scrap: a second put of the same type is duplicateScrapFlavorErr.
OSStatus PutScrapFlavor(
    ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags flavorFlags, Size flavorSize, const void* flavorData);
OSStatus GetScrapFlavorFlags(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags* flavorFlags);
OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount);
// Copies at most *byteCount bytes into destination; *byteCount becomes the number copied.
OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount, void* destination);
OSStatus GetScrapFlavorCount(ScrapRef scrap, UInt32* infoCount);
// Fills at most *infoCount entries, in the order the flavours were put; *infoCount becomes the number filled.
OSStatus GetScrapFlavorInfoList(ScrapRef scrap, UInt32* infoCount, ScrapFlavorInfo info[]);
