#pragma once

// JPEG files ('JPEG', "jpg", "jpeg"): opened as one 32-bit colour layer; never written.

#include "CPictureFileFilter.h"

class CJPEGFileFilter : public CPictureFileFilter {
public:
    CJPEGFileFilter();

    CImageDataFile* MakeInputFile(CSFFileInfo* info) override;
    // None: JPEG files are not written.
    CImageDataFile* MakeOutputFile(CSFFileInfo* info) override;
};
