/*
 * Switches a document between two image sizes. The constructor takes the current size as both old
 * and new, so SetDimensions has to come before Do for the size to change.
 */
#include "documents/CImageSizeTask.h"

#include "documents/CBenchMainDocument.h"

CImageSizeTask::CImageSizeTask(short nameIndex, CBenchMainDocument* document)
    : CTask(nameIndex, document)
    , newWidth(0)
    , oldWidth(0)
    , newHeight(0)
    , oldHeight(0)
    , sizeMode(0)
    , itsDocument(document)
{
    document->GetSize(&oldWidth, &oldHeight);
    newWidth = oldWidth;
    newHeight = oldHeight;
}

void CImageSizeTask::SetDimensions(short width, short height, short mode)
{
    newWidth = width;
    newHeight = height;
    sizeMode = mode;
}

void CImageSizeTask::Do()
{
    itsDocument->SetSize(newWidth, newHeight, sizeMode);
}

// Passes the same mode as Do, with the old size.
void CImageSizeTask::Undo()
{
    itsDocument->SetSize(oldWidth, oldHeight, sizeMode);
}

void CImageSizeTask::Redo()
{
    Do();
}
