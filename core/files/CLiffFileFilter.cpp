/*
 * Describes LIFF to the program as a file filter and makes the file objects that read or write it.
 * Construction sets the names, extensions and OSType before registering the filter. Both Make
 * methods then return an opened CLiffImageDataFile that the caller owns.
 */
#include "files/CLiffFileFilter.h"

#include "documents/CBenchMainDocument.h"
#include "files/CLiffImageDataFile.h"
#include "files/CSFFileInfo.h"

#include <memory>

namespace {
constexpr short kFileStrings = 157;
constexpr short kLiffName = 3;
} // namespace

CLiffFileFilter::CLiffFileFilter()
{
    SetNames(kLiffName);
    mFileType.AddExtension(CBetterString("LIFF"));
    mFileType.AddExtension(CBetterString("LIF"));
    mFileType.AddOSType(kLiffFileType);
    RegisterFileFilter();
}

void CLiffFileFilter::SetNames(short index)
{
    CBetterString name;
    name.LoadIndString(kFileStrings, index);
    mName = name;
    mFileType.SetName(name);
}

CImageDataFile* CLiffFileFilter::MakeInputFile(CSFFileInfo* info)
{
    // The unique_ptr frees the file object if opening it throws; release() hands it to the caller.
    auto file = std::make_unique<CLiffImageDataFile>(this, kCurrentLiffVersion);
    file->OpenDataLoad(info->spec);
    return file.release();
}

CImageDataFile* CLiffFileFilter::MakeOutputFile(CSFFileInfo* info)
{
    auto file = std::make_unique<CLiffImageDataFile>(this, kCurrentLiffVersion);
    file->OpenDataSave(info->spec, kLiffFileType);
    return file.release();
}

bool CLiffFileFilter::CanLoad()
{
    return true;
}

bool CLiffFileFilter::CanSave()
{
    return true;
}

bool CLiffFileFilter::CanDefer()
{
    return true;
}

bool CLiffFileFilter::CanWriteImageDocuments()
{
    return true;
}

bool CLiffFileFilter::CanWriteDocument(CBetterDocument* document)
{
    return dynamic_cast<CBenchMainDocument*>(document) != nullptr;
}

bool CLiffFileFilter::CanOpen(unsigned long type, const FSRef& ref)
{
    // A matching OSType is enough whatever the extension, and otherwise the extension alone
    // decides, so a file called "a.lif" without a type can still be matched by name.
    return type == kLiffFileType || DoesSupportExtension(GetFileExtensionFromRef(ref));
}

OSType CLiffFileFilter::GetSavedFileType(CFileType*)
{
    return kLiffFileType;
}

std::vector<CBetterString> CLiffFileFilter::GetFileExtensions() const
{
    return { CBetterString("liff") };
}
