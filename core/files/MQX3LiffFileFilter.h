#pragma once

// Saves documents as LIFF files that program version 3 opens (version 2, type 'Liff'); never opens files.

#include "files/CLiffFileFilter.h"

class MQX3LiffFileFilter : public CLiffFileFilter {
public:
    MQX3LiffFileFilter();

    bool CanOpen(unsigned long type, const FSRef& ref) override;
    OSType GetSavedFileType(CFileType* type) override;
    CImageDataFile* MakeOutputFile(CSFFileInfo* info) override;
};
