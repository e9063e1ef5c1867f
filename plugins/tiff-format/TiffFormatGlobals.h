#pragma once

// The tiff-format plug-in's resource base and error codes. The format errors keep the numbers other parts of the
// system know them by; their texts are entries of the plug-in's message list.

enum : short {
    kTiffResourceBase = 21900,
    kTiffNamesList = 0, // gRB: 1 the publication filter's name, 2 the TIFF filter's
    kTiffMessagesList = 1 // gRB + 1: the texts of the errors below
};

enum : short {
    kErrTiffIndex = 1010, // no image in the file
    kErrTiffSamplesPerPixel = 1012, // a sample layout that cannot be read
    kErrBadImageBlock = 1014, // an offset, size or count the file cannot hold
    kErrNoImagesInFile = 1015, // an image that is compressed or of an unsupported kind
    kErrTiffBadTag = 1016, // BitsPerSample without values
    kErrTiffTooLarge = kTiffResourceBase + 1 // the layers need more than a TIFF's 32-bit offsets reach
};

// Entries of the message list gRB + 1.
enum : short {
    kMsgTiffNoImage = 1,
    kMsgTiffSamples = 2,
    kMsgTiffDamaged = 3,
    kMsgTiffUnsupported = 4,
    kMsgTiffBadTag = 5,
    kMsgTiffTooLarge = 6
};

extern short gRB;

// Raises one of the errors above with its text.
[[noreturn]] void TiffFailure(short error);
