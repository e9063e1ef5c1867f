/*
 * Describes JPEG as a load-only kind and hands the caller an opened data file, released only once
 * opening has succeeded so that a throw frees it.
 */
#include "CJPEGFileFilter.h"

#include "CJPEGImageDataFile.h"

#include "files/CSFFileInfo.h"

#include <memory>

CJPEGFileFilter::CJPEGFileFilter()
    : CPictureFileFilter({ 1, 2, 'JPEG', { 'JPEG', 'JFIF' }, { "JPEG", "JFIF", "JPG" }, { "jpg", "jpeg" }, false })
{
}

CImageDataFile* CJPEGFileFilter::MakeInputFile(CSFFileInfo* info)
{
    auto file = std::make_unique<CJPEGImageDataFile>(this);
    file->OpenDataLoad(info->spec);
    return file.release();
}

CImageDataFile* CJPEGFileFilter::MakeOutputFile(CSFFileInfo*)
{
    return nullptr;
}
