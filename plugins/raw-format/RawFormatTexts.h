#pragma once

// What the raw-format plug-in's filters and data files share: the resource base the module sets, the numbers of
// its string lists and the errors its files fail with.

#include "toolbox/base/MacTypes.h"

// The plug-in's resource base, set by the module before any filter is made.
extern short gRB;

// Offsets of the string lists from the resource base.
enum : short {
    kRawTexts = 0, // 1, 2: the raw filter's name and its file type's; 3, 4: the raw stack's
    kRawFailureTexts = 1 // why a raw stack could not be read or written (RawFailureText)
};

enum RawFailureText : short {
    kNotARawStack = 1,
    kStackShorterThanCount,
    kBlockWithoutMark,
    kBlockShorterThanHeader,
    kImageSizeOutside,
    kImageDepthUnknown,
    kBlockShorterThanPixels,
    kBlockPastEnd,
    kLayerNotStorable,
    kImageLargerThanTarget
};

enum : long {
    kErrRawWrite = 1011, // a layer whose image cannot be written
    kErrBadImageBlock = 1014, // an image block that the file cannot hold or that does not describe an image
    kErrNoImagesInFile = 1015 // not a raw stack, or one without images
};

// Fails with the error and the text of the plug-in's failure list that says why.
[[noreturn]] void RawFailure(long error, RawFailureText why);
