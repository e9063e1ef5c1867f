/*
 * Describes PICS as a kind that both loads and saves. Either way the data file is opened under a
 * unique_ptr, which frees it if opening throws, and then passes to the caller.
 */
#include "CPicsFileFilter.h"

#include "CPicsImageDataFile.h"

#include "files/CSFFileInfo.h"

#include <memory>

CPicsFileFilter::CPicsFileFilter()
    : CPictureFileFilter({ 3, 4, 'PICS', { 'PICS' }, {}, { "pics" }, true })
{
}

CImageDataFile* CPicsFileFilter::MakeInputFile(CSFFileInfo* info)
{
    auto file = std::make_unique<CPicsImageDataFile>(this);
    file->OpenDataLoad(info->spec);
    return file.release();
}

CImageDataFile* CPicsFileFilter::MakeOutputFile(CSFFileInfo* info)
{
    auto file = std::make_unique<CPicsImageDataFile>(this);
    file->OpenDataSave(info->spec, FileType());
    return file.release();
}
