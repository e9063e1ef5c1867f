#pragma once

// PICT files ('PICT', "pict"): one picture after a 512-byte header, opened as one layer and saved from one layer.

#include "CPictureFileFilter.h"

class CPictFormat : public CPictureFileFilter {
public:
    CPictFormat();

    CImageDataFile* MakeInputFile(CSFFileInfo* info) override;
    CImageDataFile* MakeOutputFile(CSFFileInfo* info) override;
    // A PICT holds one picture of the top layer: saving one exports.
    bool IsExportFormat() override;
};
