/*
 * Creates version 2 LIFF files for saving and refuses to open any. The 'Lif4' answered as saved
 * type differs from the kLiffFileType given to the file itself.
 */
#include "files/MQX4LiffFileFilter.h"

#include "files/CSFFileInfo.h"
#include "files/MQX4LiffImageDataFile.h"

#include <memory>

namespace {
constexpr short kVersion4Name = 21;
}

MQX4LiffFileFilter::MQX4LiffFileFilter()
{
    SetNames(kVersion4Name);
}

bool MQX4LiffFileFilter::CanOpen(unsigned long, const FSRef&)
{
    return false;
}

OSType MQX4LiffFileFilter::GetSavedFileType(CFileType*)
{
    return 'Lif4';
}

CImageDataFile* MQX4LiffFileFilter::MakeOutputFile(CSFFileInfo* info)
{
    auto file = std::make_unique<MQX4LiffImageDataFile>(this, kLiffPictureVersion);
    // If opening fails by exception, the unique_ptr still deletes the file object.
    file->OpenDataSave(info->spec, kLiffFileType);
    return file.release();
}
