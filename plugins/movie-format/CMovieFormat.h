#pragma once

// The QuickTime movie filter: opens files of type 'MooV' or named with the extension "mov" as one layer a frame,
// read when a layer first needs it, and saves image documents as movies with the options of its dialog.

#include "files/CFileFilter.h"

class CMovieFormat : public CFileFilter {
public:
    // Named by item 1 of the plug-in's names list, as is its file type.
    CMovieFormat();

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
    // Runs the options dialog; its OK stores the choices for the next save.
    bool DoSaveOptions(CImageDataFile* file) override;
    // A movie holds the layers as compressed frames, without their depths, names or calibration: saving one
    // exports.
    bool IsExportFormat() override;
};
