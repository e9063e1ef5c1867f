#pragma once

// Headerless raw files ('DATA', "raw"): the layers of an image document saved as bare pixel rows, for other
// programs that know the images' sizes. Such files are only written.

#include "files/CFileFilter.h"

enum : OSType { kRawFileType = 'DATA' };

class CRawFormat : public CFileFilter {
public:
    // Named by entries 1 and 2 of the plug-in's texts; its file type holds 'DATA' and no extension.
    CRawFormat();

    CImageDataFile* MakeInputFile(CSFFileInfo* info) override;
    CImageDataFile* MakeOutputFile(CSFFileInfo* info) override;
    bool CanLoad() override;
    bool CanSave() override;
    bool CanDefer() override;
    bool HasSaveOptions() override;
    bool CanOpen(unsigned long type, const FSRef& ref) override;
    // Image documents only.
    bool CanWriteDocument(CBetterDocument* document) override;
    bool CanWriteImageDocuments() override;
    OSType GetSavedFileType(CFileType* type) override;
    std::vector<CBetterString> GetFileExtensions() const override;

protected:
    // Names the filter and its file type with two entries of the plug-in's texts.
    void SetNames(short nameIndex, short typeNameIndex);
};
