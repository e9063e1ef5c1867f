/*
 * Sets up the format's names and file type, recognises stacks by type or extension, and makes data
 * file objects already opened for loading or saving.
 */
#include "CQuorVexRawFormat.h"

#include "CQuorVexRawImageDataFile.h"

#include "files/CSFFileInfo.h"

#include <memory>

namespace {
constexpr short kStackName = 3, kStackTypeName = 4;
} // namespace

CQuorVexRawFormat::CQuorVexRawFormat()
{
    SetNames(kStackName, kStackTypeName);
    mFileType.AddOSType(kRawStackFileType);
}

CImageDataFile* CQuorVexRawFormat::MakeInputFile(CSFFileInfo* info)
{
    // The unique_ptr deletes the object if OpenDataLoad throws; after release the caller owns it.
    auto file = std::make_unique<CQuorVexRawImageDataFile>(this);
    file->OpenDataLoad(info->spec);
    return file.release();
}

CImageDataFile* CQuorVexRawFormat::MakeOutputFile(CSFFileInfo* info)
{
    auto file = std::make_unique<CQuorVexRawImageDataFile>(this);
    file->OpenDataSave(info->spec, kRawStackFileType);
    return file.release();
}

bool CQuorVexRawFormat::CanLoad()
{
    return true;
}

bool CQuorVexRawFormat::CanOpen(unsigned long type, const FSRef& ref)
{
    // Either match is enough, so a stack with another file type still opens by its extension.
    return type == kRawStackFileType || DoesSupportExtension(GetFileExtensionFromRef(ref));
}

OSType CQuorVexRawFormat::GetSavedFileType(CFileType*)
{
    return kRawStackFileType;
}

std::vector<CBetterString> CQuorVexRawFormat::GetFileExtensions() const
{
    return { CBetterString("quorvexraw") };
}
