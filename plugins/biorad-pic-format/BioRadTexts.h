#pragma once

// What the biorad-pic-format plug-in's filter and data file share: the resource base the module sets, the
// numbers of its string lists and the error its files fail with.

#include "toolbox/base/MacTypes.h"

// The plug-in's resource base, set by the module before the filter is made.
extern short gRB;

// Offsets of the string lists from the resource base.
enum : short {
    kBioRadTexts = 0, // 1, 2: the filter's name and its file type's
    kBioRadFailureTexts = 1 // why a PIC file could not be read (BioRadFailureText)
};

enum BioRadFailureText : short { kPicSizeOutside = 1, kPicShorterThanImages, kPicImageLargerThanTarget };

enum : long { kErrBadImageBlock = 1014 };

// Fails 1014 with the text of the plug-in's failure list that says why.
[[noreturn]] void BioRadFailure(BioRadFailureText why);
