#pragma once

// What the application learns of the system before anything else, and a few questions it asks of it later.

#include "toolbox/base/MacTypes.h"

// The system facts the launcher records before the application object exists. The three availability bytes are
// always set: readers test them before they use drag and drop and the other optional libraries.
struct dllFlags {
    UInt8 dragAvailable;
    UInt8 libraryFlag2;
    UInt8 libraryFlag3;
    // 1 when the system version is above 0x0FFF.
    UInt8 onMacOSX;
    // The menu manager's Aqua layout bit (2), or 0.
    UInt8 aquaMenuLayout;
    UInt8 pad;
    UInt16 systemVersion;
    UInt16 carbonVersion;
};

extern dllFlags gImportFlags;

void CheckDynamicLinking(dllFlags* flags);

// The version of the system's toolbox bundle, "major.minor.third" packed as (major << 8) + (minor << 4) + third;
// missing parts count as 0. The first answer found is kept; 0 while none was found.
UInt32 GetHIToolboxVersion();
// The same packing of a version text; 0 for a text that does not start with a number.
UInt32 PackHIToolboxVersion(const char* version);

// The resource, detached from its file; null when it is missing.
Handle GetDetachedResource(ResType type, short id);

// Whether the key of a virtual key code is held down now.
Boolean IsKeyDown(int keyCode);

// The modifier keys held now, as in an event record (Command 0x0100, Shift 0x0200, Caps Lock 0x0400, Option
// 0x0800, Control 0x1000), with 0x0080 while the mouse button is up.
UInt16 GetModifiers();
