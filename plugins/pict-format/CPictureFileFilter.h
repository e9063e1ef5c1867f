#pragma once

// What the plug-in's three filters have alike: names from the plug-in's names list, one file type saved and
// opened, name extensions, and image documents as the only documents written when the filter saves at all.
// Their files are read whole (never deferred) and have no save options.

#include "files/CFileFilter.h"

#include <vector>

class CPictureFileFilter : public CFileFilter {
public:
    struct Kind {
        short nameItem; // item of the names list naming the filter
        short typeNameItem; // item naming its file type
        OSType fileType; // the type opened and saved
        std::vector<OSType> osTypes; // the file type's OS types
        std::vector<const char*> typeExtensions; // the file type's extensions
        std::vector<const char*> extensions; // what GetFileExtensions answers
        bool saves;
    };

    explicit CPictureFileFilter(Kind kind);

    bool CanLoad() override;
    bool CanSave() override;
    bool CanDefer() override;
    bool HasSaveOptions() override;
    bool CanOpen(unsigned long type, const FSRef& ref) override;
    bool CanWriteDocument(CBetterDocument* document) override;
    bool CanWriteImageDocuments() override;
    OSType GetSavedFileType(CFileType* type) override;
    std::vector<CBetterString> GetFileExtensions() const override;

protected:
    OSType FileType() const { return mKind.fileType; }

private:
    Kind mKind;
};
