/*
 * Describes PICT as a kind that loads and saves, and opens a CPictImageDataFile for either
 * direction, passing it to the caller once opening has succeeded. Saving counts as an export.
 */
#include "CPictFormat.h"

#include "CPictImageDataFile.h"

#include "files/CSFFileInfo.h"

#include <memory>

CPictFormat::CPictFormat()
    : CPictureFileFilter({ 5, 6, 'PICT', { 'PICT' }, {}, { "pict" }, true })
{
}

CImageDataFile* CPictFormat::MakeInputFile(CSFFileInfo* info)
{
    auto file = std::make_unique<CPictImageDataFile>(this);
    file->OpenDataLoad(info->spec);
    return file.release();
}

CImageDataFile* CPictFormat::MakeOutputFile(CSFFileInfo* info)
{
    auto file = std::make_unique<CPictImageDataFile>(this);
    file->OpenDataSave(info->spec, FileType());
    return file.release();
}

bool CPictFormat::IsExportFormat()
{
    return true;
}
