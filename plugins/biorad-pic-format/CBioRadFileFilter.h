#pragma once

// Image stacks of Bio-Rad confocal microscopes (PIC files, "pic" in any case): one grey layer per image, read
// when first needed. Such files are only read.

#include "files/CFileFilter.h"

enum : OSType { kBioRadFileType = 'BIRD' };

class CBioRadFileFilter : public CFileFilter {
public:
    // Named by entries 1 and 2 of the plug-in's texts; its file type holds 'BIRD' and "PIC".
    CBioRadFileFilter();

    CImageDataFile* MakeInputFile(CSFFileInfo* info) override;
    // None: PIC files are not written.
    CImageDataFile* MakeOutputFile(CSFFileInfo* info) override;
    bool CanLoad() override;
    bool CanSave() override;
    bool CanDefer() override;
    bool HasSaveOptions() override;
    // By the name's extension alone: the OSType is not looked at.
    bool CanOpen(unsigned long type, const FSRef& ref) override;
    bool CanWriteDocument(CBetterDocument* document) override;
    bool CanWriteImageDocuments() override;
    OSType GetSavedFileType(CFileType* type) override;
    std::vector<CBetterString> GetFileExtensions() const override;
};
