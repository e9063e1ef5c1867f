#pragma once

// The constants of the LIFF layered image document format, and the failure of a damaged file.

#include "toolbox/base/MacTypes.h"

enum : SInt32 { kCurrentLiffVersion = 5, kLiffPictureVersion = 2 };

enum : OSType {
    kLiffFileType = 'Liff',
    kLiffCreator = 'KDVA',
    kLiffMagic = 'keld',
    kLiffRawOwner = 'RAWi',
    kLiffPictureOwner = 'PICT',
    kLiffUserDataOwner = 'USER',
    kLiffDensityOwner = 'DCal',
    kLiffCalibrationOwner = 'cali'
};

enum : UInt16 {
    kLiffOldImageTag = 67, // 'C'
    kLiffImageTag = 68, // 'D'
    kLiffCalibrationTag = 69, // 'E'
    kLiffUserDataTag = 72, // 'H'
    kLiffDensityTag = 73, // 'I'
    kLiffScaleBarTag = 76 // 'L'
};

enum : UInt32 {
    kLiffHeaderConstant = 0x0000FFFF,
    kLiffFirstBlock = 20,
    kLiffLayerHeaderSize = 298,
    kLiffScaleBarSize = 41,
    // Width, height, raw size, compressed size.
    kLiffPixelPrefixSize = 16
};

// The most images (and so layer numbers) a file can announce: its image count is a signed 16-bit number.
enum : long { kLiffMostImages = 32767 };

enum : OSErr {
    kErrLiffBadImageData = 1014, // bad image or picture data
    kErrLiffBadImageBlock = 1046, // bad LIFF image block
    kErrLiffNothingToSave = 1009 // no writer could be made or nothing to save into
};

// Logs what is wrong with a file (to the session log, when there is one) and fails with the error.
[[noreturn]] void FailLiff(OSErr error, const char* what);
// The same with the text the error alert shows: entry reason of the LIFF failure texts.
[[noreturn]] void FailLiff(OSErr error, const char* what, short reason);

// Entries of the LIFF failure texts, 'STR#' 162.
enum : short { kLiffReasonLayerNumber = 1, kLiffReasonNoImage = 2, kLiffReasonTooManyImages = 3 };

// Adds a line about a LIFF file to the session log, when there is one.
void LogLiff(const char* what);
