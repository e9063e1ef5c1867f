#pragma once

// Small plain functions that the ratio-imaging and FRET plug-ins share: byte copies and fills, alerts with
// parameter texts, the pop-up arrow, string-list and error texts, centring rectangles and cutting texts to a
// length with an ellipsis.

#include "toolbox/base/MacTypes.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

class CModule;

// The ellipsis and the bullet of the system's Roman character set.
enum : unsigned char { kEllipsisChar = 0xC9, kBulletChar = 0xA5 };

// Copies count bytes, first byte first; nothing for a count of 0 or less.
void memcopy(const UInt8* source, UInt8* destination, long count);
void setmem(UInt8* destination, long count, UInt8 value);
// Shows alert id with the four texts as its parameters and answers the item hit. With a module, its plug-in is
// loaded around the alert.
short DoAlert(short id, ConstStr255Param s1, ConstStr255Param s2, ConstStr255Param s3, ConstStr255Param s4,
    CModule* loadAround);
// The pop-up arrow at point: small icon 3 of 'SICN' 200, black, or grey when not enabled, on white.
void DrawPopupSelector(Point point, Boolean enabled);
// Entry index of 'STR#' listID as a zero-terminated text in buffer (at least 256 bytes); empty when missing.
void GetIndCString(char* buffer, short listID, short index);
// The 'Estr' resource id (a plug-in's error text), or the empty string.
void GetEString(Str255 text, short id);
// Moves inner so that its centre lies on outer's.
void CentreRect(const Rect* outer, Rect* inner);
// Cuts a text longer than maximum to exactly maximum characters with the ellipsis: in the middle (the first
// maximum / 2 and the last maximum - maximum / 2 - 1 characters kept) or at the end.
void TruncateCStr(char* text, short maximum, Boolean middle);
void TruncatePStr(Str255 text, short maximum, Boolean middle);
