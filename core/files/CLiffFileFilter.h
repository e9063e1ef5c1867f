#pragma once

// The built-in filter of LIFF documents: opens files of type 'Liff' or with the extension "liff", and writes
// version-5 files of type 'Liff'.

#include "files/CFileFilter.h"

class CLiffFileFilter : public CFileFilter {
public:
    // Named "LIFF document" (STR# 157 index 3), its file type lists the extensions "LIFF" and "LIF" and the
    // OSType 'Liff'; registers itself with the file-filter manager.
    CLiffFileFilter();

    CImageDataFile* MakeInputFile(CSFFileInfo* info) override;
    CImageDataFile* MakeOutputFile(CSFFileInfo* info) override;
    bool CanLoad() override;
    bool CanSave() override;
    bool CanDefer() override;
    bool CanWriteImageDocuments() override;
    // Image documents only.
    bool CanWriteDocument(CBetterDocument* document) override;
    bool CanOpen(unsigned long type, const FSRef& ref) override;
    OSType GetSavedFileType(CFileType* type) override;
    std::vector<CBetterString> GetFileExtensions() const override;

protected:
    // Names the filter and its file type with entry index of STR# 157.
    void SetNames(short index);
};
