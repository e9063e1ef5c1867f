#pragma once

// The application's preference records: typed, numbered blocks of bytes, and 32-bit values stored the same
// way (big-endian, 4 bytes). They are kept for the running session.

#include "toolbox/base/MacTypes.h"

// A new handle holding the stored record, which the caller disposes of; null when there is none.
Handle GetPrefResource(OSType type, short number, short level);
// Stores a copy of the handle's bytes as the record.
void UpdateOrAddPrefResource(OSType type, short number, Handle data, short level);
SInt32 ReadSInt32Pref(OSType type, short id, SInt32 defaultValue, short level);
void WriteSInt32Pref(OSType type, short id, SInt32 value, short level);
// Forgets every record (a fresh session).
void ClearPreferences();
