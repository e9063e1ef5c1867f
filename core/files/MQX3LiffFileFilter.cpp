/*
 * Creates version 2 LIFF files for saving and refuses to open any. The 'Lif3' answered as saved
 * type differs from the kLiffFileType given to the file itself.
 */
#include "files/MQX3LiffFileFilter.h"

#include "files/CSFFileInfo.h"
#include "files/MQX3LiffImageDataFile.h"

#include <memory>

namespace {
constexpr short kVersion3Name = 20;
}

MQX3LiffFileFilter::MQX3LiffFileFilter()
{
    SetNames(kVersion3Name);
}

bool MQX3LiffFileFilter::CanOpen(unsigned long, const FSRef&)
{
    return false;
}

OSType MQX3LiffFileFilter::GetSavedFileType(CFileType*)
{
    return 'Lif3';
}

CImageDataFile* MQX3LiffFileFilter::MakeOutputFile(CSFFileInfo* info)
{
    auto file = std::make_unique<MQX3LiffImageDataFile>(this, kLiffPictureVersion);
    // If opening fails by exception, the unique_ptr still deletes the file object.
    file->OpenDataSave(info->spec, kLiffFileType);
    return file.release();
}
