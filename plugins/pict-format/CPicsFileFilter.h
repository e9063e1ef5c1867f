#pragma once

// PICS files ('PICS', "pics"): a series of pictures in the resource fork, one layer each.

#include "CPictureFileFilter.h"

class CPicsFileFilter : public CPictureFileFilter {
public:
    CPicsFileFilter();

    CImageDataFile* MakeInputFile(CSFFileInfo* info) override;
    CImageDataFile* MakeOutputFile(CSFFileInfo* info) override;
};
