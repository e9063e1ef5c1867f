#pragma once

// The legacy FSSpec helpers that older interfaces still need.

#include "foundation/CBetterString.h"
#include "toolbox/storage/Files.h"

// The POSIX path of an existing item as a length-prefixed string of at most 254 bytes. False when the item does
// not exist; a longer path fails with the File Manager's error.
bool GetFullPathname(FSSpec* spec, unsigned char* path);

// Same volume, same parent and the same name, compared without regard to case.
bool SameFile(FSSpec* first, FSSpec* second);

// The item of that name in a folder; answers fnfErr (with child filled) when it does not exist yet. A spec that
// is no folder fails -50.
OSErr FSpGetChild(const FSSpec* folder, const CBetterString& name, FSSpec* child);

// The parent of a folder; a spec that is no folder fails -50.
OSErr FSpGetParent(const FSSpec* folder, FSSpec* parent);
