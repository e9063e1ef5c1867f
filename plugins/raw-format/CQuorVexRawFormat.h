#pragma once

// The program's own raw stacks ('QXRW', "quorvexraw"): uncompressed layers with their sizes, depths, names and
// time stamps, written fast and read back whole.

#include "CRawFormat.h"

enum : OSType { kRawStackFileType = 'QXRW' };

class CQuorVexRawFormat : public CRawFormat {
public:
    // Named by entries 3 and 4 of the plug-in's texts; its file type holds 'DATA' and 'QXRW'.
    CQuorVexRawFormat();

    CImageDataFile* MakeInputFile(CSFFileInfo* info) override;
    CImageDataFile* MakeOutputFile(CSFFileInfo* info) override;
    bool CanLoad() override;
    bool CanOpen(unsigned long type, const FSRef& ref) override;
    OSType GetSavedFileType(CFileType* type) override;
    std::vector<CBetterString> GetFileExtensions() const override;
};
