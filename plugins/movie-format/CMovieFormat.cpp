/*
 * Gives the host a file filter for movies: two methods make the file objects that load and save,
 * and the others answer questions about types, extensions and documents. The type code and the
 * "mov" extension are used both to register the file type and to recognise files, so they must
 * stay in step.
 */
#include "CMovieFormat.h"

#include "COptionsDlgDirector.h"
#include "CQTLoadDataFile.h"
#include "CQTSaveDataFile.h"
#include "MovieFormatGlobals.h"

#include "documents/CBenchMainDocument.h"
#include "files/CSFFileInfo.h"
#include "plugin-host/CPlugLoader.h"
#include "views/CApplication.h"

#include <memory>

namespace {
constexpr OSType kMovieFileType = 'MooV';
constexpr OSType kMoviePlayerCreator = 'TVOD';
} // namespace

CMovieFormat::CMovieFormat()
{
    // gRB must already hold the plug-in's resource base; the module's constructor stores it before
    // any filter is made.
    CBetterString name;
    name.LoadIndString(short(gRB + kMovieNamesList), kNameFilter);
    mName = name;
    mFileType.SetName(name);
    mFileType.AddOSType(kMovieFileType);
    mFileType.AddExtension(CBetterString("mov"));
}

CImageDataFile* CMovieFormat::MakeInputFile(CSFFileInfo* info)
{
    // The smart pointer frees the file object if opening throws; the caller receives it only once
    // it is open.
    auto file = std::make_unique<CQTLoadDataFile>(this);
    file->OpenDataLoad(info->spec);
    return file.release();
}

CImageDataFile* CMovieFormat::MakeOutputFile(CSFFileInfo* info)
{
    auto file = std::make_unique<CQTSaveDataFile>(this);
    file->OpenDataSave(info->spec, kMovieFileType);
    file->SetCreatorTypeOnDisk(kMoviePlayerCreator, kMovieFileType);
    return file.release();
}

bool CMovieFormat::CanLoad()
{
    return true;
}

bool CMovieFormat::CanSave()
{
    return true;
}

bool CMovieFormat::CanDefer()
{
    return true;
}

bool CMovieFormat::HasSaveOptions()
{
    return true;
}

bool CMovieFormat::CanOpen(unsigned long type, const FSRef& ref)
{
    // Either match is enough, so a file of another type with the right extension is accepted.
    return type == kMovieFileType || DoesSupportExtension(GetFileExtensionFromRef(ref));
}

bool CMovieFormat::CanWriteDocument(CBetterDocument* document)
{
    // The cast yields null for other document classes and for a null pointer, so both give false.
    return dynamic_cast<CBenchMainDocument*>(document) != nullptr;
}

bool CMovieFormat::CanWriteImageDocuments()
{
    return true;
}

OSType CMovieFormat::GetSavedFileType(CFileType*)
{
    return kMovieFileType;
}

std::vector<CBetterString> CMovieFormat::GetFileExtensions() const
{
    return { CBetterString("mov") };
}

bool CMovieFormat::DoSaveOptions(CImageDataFile*)
{
    // Declared before the dialog, the loader is destroyed after it.
    CPlugLoader loader(gModule);
    COptionsDlgDirector dialog(gRB, gApplication);
    dialog.DoModalDialog(COptionsDlgDirector::kOKCommand);
    return true;
}

bool CMovieFormat::IsExportFormat()
{
    return true;
}
