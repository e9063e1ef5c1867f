#pragma once

// A small file format's filter for the file-layer tests: OSTypes and extensions given per test, a data file made
// by a factory the test sets.

#include "FilesTestSupport.h"
#include "documents/CBenchMainDocument.h"
#include "files/CFileFilter.h"
#include "files/CFileFilterManager.h"
#include "files/CSFFileInfo.h"

#include <functional>
#include <memory>
#include <vector>

namespace files_test {

class TestFilter : public CFileFilter {
public:
    TestFilter(const char* name, OSType type, std::vector<CBetterString> extensions)
        : mType(type)
        , mExtensions(std::move(extensions))
    {
        mName = name;
        mFileType.SetName(mName);
        mFileType.AddOSType(type);
        for (const CBetterString& extension : mExtensions) {
            CBetterString upper(extension);
            upper.Upper();
            mFileType.AddExtension(upper);
        }
    }
    ~TestFilter() override
    {
        if (destroyed)
            ++*destroyed;
    }

    CImageDataFile* MakeInputFile(CSFFileInfo* info) override { return make ? make(info, false) : nullptr; }
    CImageDataFile* MakeOutputFile(CSFFileInfo* info) override { return make ? make(info, true) : nullptr; }
    bool CanLoad() override { return true; }
    bool CanSave() override { return true; }
    bool CanDefer() override { return defer; }
    bool CanWriteDocument(CBetterDocument*) override { return true; }
    bool CanOpen(unsigned long type, const FSRef& ref) override
    {
        return type == mType || (!typeOnly && DoesSupportExtension(GetFileExtensionFromRef(ref)));
    }
    OSType GetSavedFileType(CFileType*) override { return mType; }
    std::vector<CBetterString> GetFileExtensions() const override { return mExtensions; }

    std::function<CImageDataFile*(CSFFileInfo*, bool forWriting)> make;
    bool defer = false;
    bool typeOnly = false; // CanOpen looks at the OSType alone, as some formats' filters do
    int* destroyed = nullptr;

private:
    OSType mType;
    std::vector<CBetterString> mExtensions;
};

// Records the documents it makes; each is detached from its file and destroyed with the manager's test.
class RecordingManager : public CFileFilterManager {
public:
    void NewDocCreated(CBenchMainDocument* document, CImageDataFile* file) override
    {
        CFileFilterManager::NewDocCreated(document, file);
        made.emplace_back(document);
    }
    std::vector<std::unique_ptr<CBenchMainDocument>> made;
};

} // namespace files_test
