/*
 * Presents headerless raw files to the application as a file filter. The constructor loads the two
 * names from the plug-in's string list and registers the file type, and each maker returns a data
 * file that is already open. Loading is refused while saving is allowed, so a file can match here
 * and still not be readable.
 */
#include "CRawFormat.h"

#include "CRawImageDataFile.h"
#include "RawFormatTexts.h"

#include "documents/CBenchMainDocument.h"
#include "files/CSFFileInfo.h"

#include <memory>

namespace {
constexpr short kRawName = 1, kRawTypeName = 2;
} // namespace

CRawFormat::CRawFormat()
{
    SetNames(kRawName, kRawTypeName);
    mFileType.AddOSType(kRawFileType);
}

void CRawFormat::SetNames(short nameIndex, short typeNameIndex)
{
    // The list number is gRB plus an offset, so gRB must be set before a filter is constructed.
    const short list = short(gRB + kRawTexts);
    mName.LoadIndString(list, nameIndex);
    CBetterString typeName;
    typeName.LoadIndString(list, typeNameIndex);
    mFileType.SetName(typeName);
}

CImageDataFile* CRawFormat::MakeInputFile(CSFFileInfo* info)
{
    // The unique pointer frees the data file if opening throws; after release the caller holds it.
    auto file = std::make_unique<CRawImageDataFile>(this);
    file->OpenDataLoad(info->spec);
    return file.release();
}

CImageDataFile* CRawFormat::MakeOutputFile(CSFFileInfo* info)
{
    auto file = std::make_unique<CRawImageDataFile>(this);
    file->OpenDataSave(info->spec, kRawFileType);
    return file.release();
}

bool CRawFormat::CanLoad()
{
    return false;
}

bool CRawFormat::CanSave()
{
    return true;
}

bool CRawFormat::CanDefer()
{
    return false;
}

bool CRawFormat::HasSaveOptions()
{
    return false;
}

bool CRawFormat::CanOpen(unsigned long type, const FSRef& ref)
{
    // Either match is enough.
    return type == kRawFileType || DoesSupportExtension(GetFileExtensionFromRef(ref));
}

bool CRawFormat::CanWriteDocument(CBetterDocument* document)
{
    return dynamic_cast<CBenchMainDocument*>(document) != nullptr;
}

bool CRawFormat::CanWriteImageDocuments()
{
    return true;
}

OSType CRawFormat::GetSavedFileType(CFileType*)
{
    return kRawFileType;
}

std::vector<CBetterString> CRawFormat::GetFileExtensions() const
{
    return { CBetterString("raw") };
}
