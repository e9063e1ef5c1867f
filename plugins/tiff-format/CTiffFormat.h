#pragma once

// The TIFF filter: opens files of type 'TIFF' or named with the extension "tif" or "tiff" (in any case) and
// saves image documents as TIFF, one page a layer. Layers of its files are deferred.

#include "files/CFileFilter.h"

class CTiffFormat : public CFileFilter {
public:
    // Named by item 2 of the plug-in's names list; the extensions "TIF" and "TIFF" and the type 'TIFF'.
    CTiffFormat();

    CImageDataFile* MakeInputFile(CSFFileInfo* info) override;
    CImageDataFile* MakeOutputFile(CSFFileInfo* info) override;
    bool CanLoad() override;
    bool CanSave() override;
    bool CanDefer() override;
    bool CanOpen(unsigned long type, const FSRef& ref) override;
    // Image documents only.
    bool CanWriteDocument(CBetterDocument* document) override;
    bool CanWriteImageDocuments() override;
    OSType GetSavedFileType(CFileType* type) override;
    std::vector<CBetterString> GetFileExtensions() const override;

    // Names the filter and its file type with item index of the names list.
    void SetNames(short index);
};
