/*
 * Presents PIC files to the program as a format that can be read, also later on demand, but not
 * saved. The names come from the string list at gRB, so gRB must be set before the filter is made.
 * CanOpen goes by the extension alone; the header is judged only once MakeInputFile has made a
 * data file for it.
 */
#include "CBioRadFileFilter.h"

#include "BioRadTexts.h"
#include "CBioRadFileFilterDataFile.h"

#include "files/CSFFileInfo.h"

#include <memory>

namespace {
constexpr short kFilterName = 1, kTypeName = 2;
} // namespace

CBioRadFileFilter::CBioRadFileFilter()
{
    const short list = short(gRB + kBioRadTexts);
    mName.LoadIndString(list, kFilterName);
    CBetterString typeName;
    typeName.LoadIndString(list, kTypeName);
    mFileType.SetName(typeName);
    mFileType.AddOSType(kBioRadFileType);
    mFileType.AddExtension(CBetterString("PIC"));
}

CImageDataFile* CBioRadFileFilter::MakeInputFile(CSFFileInfo* info)
{
    // Held here until Open has succeeded, so that a failing open deletes the object. After release
    // it belongs to the caller.
    auto file = std::make_unique<CBioRadFileFilterDataFile>(this);
    file->SpecifySpec(info->spec);
    file->Open(fsRdPerm);
    return file.release();
}

CImageDataFile* CBioRadFileFilter::MakeOutputFile(CSFFileInfo*)
{
    return nullptr;
}

bool CBioRadFileFilter::CanLoad()
{
    return true;
}

bool CBioRadFileFilter::CanSave()
{
    return false;
}

bool CBioRadFileFilter::CanDefer()
{
    return true;
}

bool CBioRadFileFilter::HasSaveOptions()
{
    return false;
}

bool CBioRadFileFilter::CanOpen(unsigned long, const FSRef& ref)
{
    return DoesSupportExtension(GetFileExtensionFromRef(ref));
}

bool CBioRadFileFilter::CanWriteDocument(CBetterDocument*)
{
    return false;
}

bool CBioRadFileFilter::CanWriteImageDocuments()
{
    return false;
}

OSType CBioRadFileFilter::GetSavedFileType(CFileType*)
{
    return kBioRadFileType;
}

std::vector<CBetterString> CBioRadFileFilter::GetFileExtensions() const
{
    return { CBetterString("pic") };
}
