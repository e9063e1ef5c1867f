#pragma once

// Free functions around file types and image files: naming a type for display, four-character code strings,
// plain off-screen colour ports, and the custom icon family made from an image for a file.

#include "foundation/MFileSpec.h"
#include "toolbox/quickdraw/QuickDraw.h"

enum : short { kCustomIconID = -16455 };

// The index of a built-in file type in the type descriptions (STR# 135); 0 for any other type.
short FileTypeToIndex(unsigned long type);
// The description shown for files of the type: a registered filter's type name and " file", the built-in
// description, or the four characters and " file".
void FileTypeDescription(unsigned long type, unsigned char* description, unsigned long unused);
// The four characters of the code as a length-prefixed string, most significant first.
void MakeOSTypeString(unsigned long type, unsigned char* text);
// Draws those four characters at the pen position.
void DrawOSTypeString(unsigned long type);
// The name of the application with the creator code, left in name; afpItemNotFound (name unchanged) when none
// is known.
OSErr GetAppNameFor(unsigned long creator, unsigned char* name);

// A colour port whose pixel map covers the rectangle at the depth, pixels cleared, made the current port;
// indexed depths take a copy of the table (none: the system table of the depth). Null when memory is short.
CGrafPtr CreateOffscreenPort(short depth, Rect* bounds, CTabHandle colours);
void DisposeOffscreenPort(CGrafPtr port);

// An icon of the kind (0 'ICN#', 1 'icl8', 2 'icl4', 3 'ics#', 4 'ics8', 5 'ics4'; other kinds as 1) made from
// the image's largest centred square, with a folded corner; the 1-bit kinds have their mask after the icon.
// Null for a null image or when memory is short.
Handle CreateIconFromImage(CGrafPtr image, short kind);
// The pixels of an image of those bounds that CreateIconFromImage reads (it shrinks by picking pixels), or null
// when memory is short. An image drawn only there, as through this clip, gives the same icons as one drawn whole.
RgnHandle IconSourcePixels(const Rect& imageBounds);
// Stores the six icons of the image in the file's resource fork as its custom icon family and sets the file's
// custom-icon flag. Answers 666 for a null image, fnfErr when the fork cannot be opened, else the error of the
// Resource Manager or of setting the Finder flags.
OSErr CreateFileIconSuite(const MFileSpec& file, CGrafPtr image);
