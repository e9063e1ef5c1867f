#pragma once

// What a filter's MakeInputFile and MakeOutputFile receive: the file first, so that a bare MFileSpec
// serves where nothing more is known; the rest serves the saving of several files.

#include "foundation/MFileSpec.h"

class CBenchMainDocument;

struct CSFFileInfo {
    MFileSpec spec;
    unsigned long type = 0;
    long word1 = 0;
    long word2 = 0;
    CBenchMainDocument* document = nullptr;
};

// The form handed to the open path: the MFileSpec and the file's OSType.
struct CSFOpenSingleFileInfo : CSFFileInfo { };

// How a file's image of another size is placed on its target: 1 stretched over it, 2 scaled to fit keeping its
// proportions, 3 centred at its own size; 0: no preset (each file is asked about; placed as 1).
using CSFSizeOption = long;
