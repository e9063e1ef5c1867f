/*
 * Creates the output files of the publication export, hands them over already opened for saving,
 * and refuses every file offered for opening.
 */
#include "MTIFFPubFileFilter.h"

#include "MTIFFPubImageDataFile.h"

#include "files/CSFFileInfo.h"
#include "foundation/FailureReporting.h"

#include <memory>

namespace {
constexpr short kPublicationName = 1;
} // namespace

MTIFFPubFileFilter::MTIFFPubFileFilter()
{
    SetNames(kPublicationName);
}

CImageDataFile* MTIFFPubFileFilter::MakeOutputFile(CSFFileInfo* info)
{
    QX_ASSERT(info);
    auto file = std::make_unique<MTIFFPubImageDataFile>(this);
    file->OpenDataSave(info->spec, 'TIFF');
    // The unique_ptr frees the file if opening it fails by exception; from here the caller owns
    // it.
    return file.release();
}

bool MTIFFPubFileFilter::CanOpen(unsigned long, const FSRef&)
{
    return false;
}

OSType MTIFFPubFileFilter::GetSavedFileType(CFileType*)
{
    return 'TFPB';
}

bool MTIFFPubFileFilter::IsExportFormat()
{
    return true;
}
