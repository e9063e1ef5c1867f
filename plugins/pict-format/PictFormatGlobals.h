#pragma once

// The pict-format plug-in's resource base and error codes. The format errors keep the numbers other parts of the
// system know them by; their texts are entries of the plug-in's message list.

enum : short {
    kPictResourceBase = 23500,
    kPictNamesList = 0, // gRB: the filters' names and their file types' names
    kPictMessagesList = 1 // gRB + 1: the texts of the errors below
};

enum : short {
    kErrBadImageBlock = 1014, // picture or JPEG data that cannot be read
    kErrNoImagesInFile = 1015, // a picture number outside the file, or too many pictures to save
    kErrResourceForkFull = 8201 // the resource fork cannot take another picture
};

// Entries of the message list gRB + 1.
enum : short { kMsgBadPicture = 1, kMsgPictureCount = 2, kMsgForkFull = 3, kMsgBadJPEG = 4 };

// Most pictures a PICS file holds: what the reader opens and the writer saves.
constexpr int kMostPicsPictures = 500;
// The widest and tallest picture opened.
constexpr int kMostPictureSide = 4095;

extern short gRB;

// Raises the error with the text of the message.
[[noreturn]] void PictFailure(short error, short message);
