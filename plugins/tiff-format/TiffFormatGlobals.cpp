/*
 * Holds the plug-in's resource base and turns an error code into a failure with its message.
 */
#include "TiffFormatGlobals.h"

#include "foundation/Failure.h"

short gRB = kTiffResourceBase;

void TiffFailure(short error)
{
    // Covers kErrBadImageBlock and any code without a case below.
    short message = kMsgTiffDamaged;
    switch (error) {
    case kErrTiffIndex:
        message = kMsgTiffNoImage;
        break;
    case kErrTiffSamplesPerPixel:
        message = kMsgTiffSamples;
        break;
    case kErrNoImagesInFile:
        message = kMsgTiffUnsupported;
        break;
    case kErrTiffBadTag:
        message = kMsgTiffBadTag;
        break;
    case kErrTiffTooLarge:
        message = kMsgTiffTooLarge;
        break;
    default:
        break;
    }
    Failure(error, SpecifyMsg(short(gRB + kTiffMessagesList), message));
}
