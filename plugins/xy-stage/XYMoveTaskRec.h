#pragma once

// The data of the stage move task: 58 big-endian bytes: the signature 'nxys', version 1, the mode (0 absolute
// position, 1 n-th stored point, 2 the point chosen in the set-up panel, 3 the point named by a parameter), the
// list item (the chosen point's number; while the panel is open, the mode it shows), 16 zero bytes and the chosen
// point's name as one length byte and at most 31 characters.

#include "toolbox/storage/MacMemory.h"

struct XYMoveTaskRec {
    enum : OSType { kSignature = 'nxys' };
    enum : UInt16 { kVersion = 1 };
    enum : Size { kSize = 58 };
    enum : short { kAbsolute = 0, kIndex = 1, kChosen = 2, kNamed = 3 };

    OSType signature = kSignature;
    UInt16 version = kVersion;
    SInt16 mode = kAbsolute;
    SInt16 listItem = 1;
    Str31 name = { 0 };

    // A new record with the defaults; -108 without memory.
    static Handle NewRecord();
    // False, with out untouched, for a missing handle or one shorter than the record; a name length above 31 is
    // cut to 31.
    static bool Read(Handle record, XYMoveTaskRec* out);
    // Writes the fields into a record of at least kSize bytes.
    void Write(Handle record) const;
    // Whether the record is this task's and not of a newer version.
    bool IsUsable() const { return signature == kSignature && version <= kVersion; }
};
