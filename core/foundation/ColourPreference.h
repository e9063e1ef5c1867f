#pragma once

// The colour record (preference descriptor 129) as the system reads it: the colours of the selection outline and
// of measuring, the outline's pattern and the background pattern of image windows. The colour panel of the
// preferences edits it.

#include "toolbox/storage/MacMemory.h"

enum : Size { kColourPrefSize = 36 };

// A copy of the colour record (descriptor 129), which the caller disposes of; loaded once and made from the
// defaults when missing (memory shortage fails -108). Other descriptors: their record as stored, or null.
Handle GetColourPref(SInt16 descriptorID);
// Forgets the cached colour record, so that the next GetColourPref reads it again.
void ForgetColourPref();
// A new colour record holding the defaults; null when memory is short.
Handle DefaultColourRecord();
