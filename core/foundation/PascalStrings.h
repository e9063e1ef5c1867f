#pragma once

// Comparison, copying and concatenation of length-prefixed strings, and version numbers as text.

#include "toolbox/base/MacTypes.h"

// True when the C string and the length-prefixed string hold the same bytes.
bool pstreq(const char* c, const unsigned char* p);

// Copies the length byte and the characters.
void CopyString(ConstStr255Param source, StringPtr destination);

// Appends source's characters to destination; the result is cut at 255 characters.
void ConcatString(StringPtr destination, ConstStr255Param source);

// A packed-decimal version word as "major.minor.revision": 0x0251 gives "2.5.1", 0x1203 gives "12.0.3".
void VersionToString(short version, StringPtr out);
