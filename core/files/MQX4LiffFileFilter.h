#pragma once

// Saves documents as LIFF files that program version 4 opens (version 2, type 'Liff'); never opens files.

#include "files/CLiffFileFilter.h"

class MQX4LiffFileFilter : public CLiffFileFilter {
public:
    MQX4LiffFileFilter();

    bool CanOpen(unsigned long type, const FSRef& ref) override;
    OSType GetSavedFileType(CFileType* type) override;
    CImageDataFile* MakeOutputFile(CSFFileInfo* info) override;
};
