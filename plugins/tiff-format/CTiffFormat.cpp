/*
 * Describes the TIFF format to the application and makes the file objects that read and write it.
 * The constructor sets the name, type and extensions that CanOpen later matches against. Reading
 * and writing themselves are left to CTiffImageDataFile.
 */
#include "CTiffFormat.h"

#include "CTiffImageDataFile.h"
#include "TiffFormatGlobals.h"

#include "documents/CBenchMainDocument.h"
#include "files/CSFFileInfo.h"

#include <memory>

namespace {
constexpr OSType kTiffFileType = 'TIFF';
constexpr short kTiffName = 2;
} // namespace

CTiffFormat::CTiffFormat()
{
    SetNames(kTiffName);
    mFileType.AddOSType(kTiffFileType);
    mFileType.AddExtension(CBetterString("TIF"));
    mFileType.AddExtension(CBetterString("TIFF"));
}

void CTiffFormat::SetNames(short index)
{
    // gRB must be set by now: the module's constructor stores it before AppStartingUp creates the
    // filter.
    CBetterString name;
    name.LoadIndString(short(gRB + kTiffNamesList), index);
    mName = name;
    mFileType.SetName(name);
}

CImageDataFile* CTiffFormat::MakeInputFile(CSFFileInfo* info)
{
    // The unique_ptr holds the file until it is open, so a failure thrown while opening deletes
    // it.
    auto file = std::make_unique<CTiffImageDataFile>(this);
    file->OpenDataLoad(info->spec);
    return file.release();
}

CImageDataFile* CTiffFormat::MakeOutputFile(CSFFileInfo* info)
{
    auto file = std::make_unique<CTiffImageDataFile>(this);
    file->OpenDataSave(info->spec, kTiffFileType);
    return file.release();
}

bool CTiffFormat::CanLoad()
{
    return true;
}

bool CTiffFormat::CanSave()
{
    return true;
}

bool CTiffFormat::CanDefer()
{
    return true;
}

bool CTiffFormat::CanOpen(unsigned long type, const FSRef& ref)
{
    return type == kTiffFileType || DoesSupportExtension(GetFileExtensionFromRef(ref));
}

bool CTiffFormat::CanWriteDocument(CBetterDocument* document)
{
    // A null document gives false as well, since the cast of null is null.
    return dynamic_cast<CBenchMainDocument*>(document) != nullptr;
}

bool CTiffFormat::CanWriteImageDocuments()
{
    return true;
}

OSType CTiffFormat::GetSavedFileType(CFileType*)
{
    return kTiffFileType;
}

std::vector<CBetterString> CTiffFormat::GetFileExtensions() const
{
    return { CBetterString("tiff"), CBetterString("tif") };
}
