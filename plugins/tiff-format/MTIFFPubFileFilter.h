#pragma once

// The publication TIFF filter: saves each layer as shown, with the document's scale bar drawn in, as one 24-bit
// RGB page; it opens nothing.

#include "CTiffFormat.h"

class MTIFFPubFileFilter : public CTiffFormat {
public:
    // Named by item 1 of the plug-in's names list.
    MTIFFPubFileFilter();

    CImageDataFile* MakeOutputFile(CSFFileInfo* info) override;
    bool CanOpen(unsigned long type, const FSRef& ref) override;
    OSType GetSavedFileType(CFileType* type) override;
    // The layers as rendered: saving them exports.
    bool IsExportFormat() override;
};
